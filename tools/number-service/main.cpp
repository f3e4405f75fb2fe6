// vostrel-number-service: runs the simulated number service until SIGINT or
// SIGTERM. Prints its ready line (ready_line.h) once it accepts connections.
#include <sys/prctl.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "number_service.h"
#include "ready_line.h"
#include "service_options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(vostrel::sim::ServiceUsage(), stdout);
    return 0;
  }
  std::string error;
  const auto options = vostrel::sim::ParseServiceOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "vostrel-number-service: %s\n%s", error.c_str(),
                 vostrel::sim::ServiceUsage());
    return 2;
  }

  // Blocked before any thread starts, so only sigwait below receives them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // The modelled round trips end when due, not up to the kernel's timer slack
  // (50 us by default) later; the threads started below inherit this.
  prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);

  vostrel::sim::NumberService service(*options);
  if (!service.Start(error)) {
    std::fprintf(stderr, "vostrel-number-service: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", vostrel::sim::ReadyLine(options->host, service.port()).c_str());
  std::fflush(stdout);

  int received = 0;
  sigwait(&stop_signals, &received);
  service.Stop();
  return 0;
}
