// The simulated number service: an HTTP server on the loopback that answers
// the client's two function codes from the inventory, with optional faults.
#pragma once

#include <memory>
#include <string>

#include "service_options.h"

namespace vostrel::sim {

inline constexpr char kServicePath[] = "/wapclient/douyuCard.do";

class NumberService {
 public:
  explicit NumberService(ServiceOptions options);
  ~NumberService();
  NumberService(const NumberService&) = delete;
  NumberService& operator=(const NumberService&) = delete;

  // Opens the log, binds its loopback address (port 0: a free port) and serves on a thread
  // of its own. On failure gives false and the reason in `error`.
  bool Start(std::string& error);
  // The bound port once started.
  int port() const;
  // Ends every wait of every connection and the server; idempotent.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vostrel::sim
