// The number-service simulator (vostrel-number-service) as a child process
// on an ephemeral port of 127.0.0.1.
#pragma once

#include <signal.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"
#include "service/service.h"

namespace vostrel::test {

class Simulator {
 public:
  explicit Simulator(std::vector<std::string> options = {}) {
    // A port given among `options` comes later and wins.
    options.insert(options.begin(), {"--port", "0"});
    process_ = std::make_unique<ChildProcess>(VOSTREL_NUMBER_SERVICE_BINARY, options);
    const std::optional<std::string> line = process_->ReadLine(std::chrono::seconds(30));
    const std::string prefix = "listening on ";
    if (!line || !line->starts_with(prefix))
      throw std::runtime_error("the simulator did not start");
    address_ = "http://" + line->substr(prefix.size());
    endpoint_ = address_ + kServicePath;
  }
  ~Simulator() {
    process_->Signal(SIGTERM);
    process_->Finish(std::chrono::seconds(30));
  }

  // "http://127.0.0.1:PORT/<service path>"
  const std::string& endpoint() const { return endpoint_; }
  // "http://127.0.0.1:PORT"
  const std::string& address() const { return address_; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string address_;
  std::string endpoint_;
};

}  // namespace vostrel::test
