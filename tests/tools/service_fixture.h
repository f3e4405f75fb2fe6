// A simulated number service running in-process on a free loopback port, and
// the client's two request bodies.
#pragma once

#include <httplib.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "number-service/number_service.h"

namespace vostrel::test {

class RunningService {
 public:
  explicit RunningService(sim::ServiceOptions options = {}) {
    options.port = 0;
    service_ = std::make_unique<sim::NumberService>(options);
    std::string error;
    if (!service_->Start(error)) throw std::runtime_error(error);
  }

  int port() const { return service_->port(); }
  sim::NumberService& service() { return *service_; }

  // A client with the given read timeout; the library's defaults otherwise.
  std::unique_ptr<httplib::Client> Client(int read_timeout_ms = 5000) const {
    auto client = std::make_unique<httplib::Client>(sim::kServiceHost, port());
    client->set_read_timeout(read_timeout_ms / 1000, (read_timeout_ms % 1000) * 1000);
    return client;
  }

 private:
  std::unique_ptr<sim::NumberService> service_;
};

}  // namespace vostrel::test
