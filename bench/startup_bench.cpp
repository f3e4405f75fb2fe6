// The time from launching the real program to its window shown with the
// provinces filled and the cities of the first province asked for, against
// the simulator on the program's fixed port. The end point is the moment the
// simulator logs the city lookup request; parsing the short reply that follows
// takes well under a millisecond. Median of several launches.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "number-service/simulator_launch.h"

namespace vostrel::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPort = 9092;  // the program's fixed service port
constexpr int kLaunches = 5;
constexpr auto kGiveUp = std::chrono::seconds(20);
constexpr char kCityLookup[] = "getProvinceAndCityCode";

bool PortFree(int port) {
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  if (probe < 0) return false;
  // Connections of an earlier run may linger on the port (TIME_WAIT); the
  // simulator binds over them as well. Only a listener makes the port taken.
  const int reuse = 1;
  setsockopt(probe, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(probe);
  return free;
}

std::size_t CityLookups(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::size_t lookups = 0;
  for (std::string line; std::getline(in, line);)
    if (line.find(kCityLookup) != std::string::npos) ++lookups;
  return lookups;
}

pid_t LaunchProgram() {
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    execl(VOSTREL_PROGRAM, VOSTREL_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

void EndProgram(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Milliseconds until the simulator logs one more city lookup; none when the
// program ended or took too long.
std::optional<double> TimeOneLaunch(const std::filesystem::path& log) {
  const std::size_t before = CityLookups(log);
  const auto start = Clock::now();
  const pid_t pid = LaunchProgram();
  if (pid < 0) return std::nullopt;
  std::optional<double> elapsed;
  while (Clock::now() - start < kGiveUp) {
    if (CityLookups(log) > before) {
      elapsed = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
      break;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EndProgram(pid);
  return elapsed;
}

}  // namespace
}  // namespace vostrel::bench

int main() {
  using namespace vostrel::bench;
  if (!PortFree(kPort)) {
    std::fprintf(stderr, "startup bench: port %d of 127.0.0.1 is taken; free it and rerun\n",
                 kPort);
    return 1;
  }
  const std::filesystem::path log = std::filesystem::temp_directory_path() /
                                    ("vostrel-startup-" + std::to_string(getpid()) + ".log");
  std::vector<double> times;
  {
    // The later --port overrides the launcher's own "--port 0".
    std::optional<vostrel::sim::SimulatorProcess> simulator;
    try {
      simulator.emplace(std::vector<std::string>{"--port", std::to_string(kPort), "--log", log});
    } catch (const vostrel::sim::SimulatorNotStarted&) {
      std::fprintf(stderr, "startup bench: the simulator did not start on port %d\n", kPort);
      return 1;
    }
    for (int launch = 0; launch < kLaunches; ++launch) {
      const std::optional<double> ms = TimeOneLaunch(log);
      if (!ms) {
        std::fprintf(stderr, "startup bench: the program never asked for the cities\n");
        return 1;
      }
      times.push_back(*ms);
    }
  }
  std::filesystem::remove(log);
  std::sort(times.begin(), times.end());
  std::printf("startup: %d launches, %.1f to %.1f ms\n", kLaunches, times.front(), times.back());
  std::printf("startup_ms: %.1f\n", times[times.size() / 2]);
  return 0;
}
