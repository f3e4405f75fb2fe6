// One client connection of the simulated service: the socket stream that the
// HTTP layer reads and writes, keeping every byte of the request as it came.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace vostrel::sim {

// Raised once when the service shuts down; wakes everything that waits.
class StopSignal {
 public:
  void Raise();
  bool raised() const;
  // Waits up to `span`; false when the signal was raised.
  bool WaitFor(std::chrono::milliseconds span);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

class Connection : public httplib::Stream {
 public:
  Connection(int fd, StopSignal& stop);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override;

  // The request bytes handed to the HTTP layer so far, in wire order.
  const std::string& received() const { return received_; }

  // From now on nothing more reaches the client.
  void Silence() { silenced_ = true; }

  // Waits up to `span`; false as soon as the service stops or the client hangs up.
  bool Idle(std::chrono::milliseconds span);

  void NoteFault(std::string fault) { fault_ = std::move(fault); }
  const std::string& fault() const { return fault_; }

 private:
  bool WaitReady(short events, std::chrono::milliseconds timeout) const;
  bool PeerGone() const;

  int fd_;
  StopSignal& stop_;
  std::string received_;
  char buffer_[4096];
  std::size_t buffered_ = 0;
  std::size_t consumed_ = 0;
  bool silenced_ = false;
  std::string fault_;
};

}  // namespace vostrel::sim
