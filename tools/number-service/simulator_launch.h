// vostrel-number-service run as a child process, for the tests and the
// benchmarks that talk to it over the loopback: started with their options,
// known by the address of its ready line, stopped by a signal.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "ready_line.h"

namespace vostrel::sim {

// How the program ended.
struct ProgramEnd {
  int exit_code = -1;   // -1 when a signal ended it
  bool killed = false;  // it outlasted its limit and was killed
};

// The program did not print its ready line: it printed another line first,
// its output ended, or the start limit passed (then it was killed).
class SimulatorNotStarted : public std::runtime_error {
 public:
  SimulatorNotStarted(std::string printed, ProgramEnd end);
  std::string printed;  // its first line, without the line end; empty when none came
  ProgramEnd end;
};

// How long the launcher waits on the program.
struct LaunchLimits {
  std::chrono::milliseconds start = std::chrono::seconds(30);  // for the ready line
  std::chrono::milliseconds stop = std::chrono::seconds(10);   // after the stop signal
};

class SimulatorProcess {
 public:
  // Runs the simulator of this build as `--port 0 <options>` (a --port among
  // `options` comes later and wins), its input on /dev/null, its standard
  // error shared with this process. Throws SimulatorNotStarted.
  explicit SimulatorProcess(const std::vector<std::string>& options = {}, LaunchLimits limits = {});
  ~SimulatorProcess();  // Stop() unless it has ended
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  const std::string& host() const { return ready_.host; }
  int port() const { return ready_.port; }
  // "http://HOST:PORT"
  const std::string& address() const { return address_; }
  // "http://HOST:PORT/<service path>"
  const std::string& endpoint() const { return endpoint_; }

  // Sends `signal` and waits for the end up to the stop limit, then kills
  // the program. Once it has ended, gives that end again.
  ProgramEnd Stop(int signal = SIGTERM);

 private:
  pid_t pid_ = -1;
  LaunchLimits limits_;
  ProgramEnd end_;
  ReadyAddress ready_;
  std::string address_;
  std::string endpoint_;
};

}  // namespace vostrel::sim
