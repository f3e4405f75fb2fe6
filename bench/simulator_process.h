// Runs the number-service simulator as a child process on a free loopback
// port, for benchmarks that scan against it.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace vostrel::bench {

class SimulatorProcess {
 public:
  // Starts `program --port 0 <args>` and reads the port it listens on.
  SimulatorProcess(const std::string& program, const std::vector<std::string>& args);
  ~SimulatorProcess();
  SimulatorProcess(const SimulatorProcess&) = delete;
  SimulatorProcess& operator=(const SimulatorProcess&) = delete;

  // "http://127.0.0.1:<port>/wapclient/douyuCard.do"; empty when it failed.
  const std::string& endpoint() const { return endpoint_; }

 private:
  pid_t pid_ = -1;
  std::string endpoint_;
};

}  // namespace vostrel::bench
