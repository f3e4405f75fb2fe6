// One client connection of the simulated service: the socket stream that the
// HTTP layer reads and writes, keeping every byte of the request as it came.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace vostrel::sim {

// Raised once when the service shuts down; wakes everything that waits.
class StopSignal {
 public:
  void Raise();
  bool raised() const;
  // Waits up to `span`; false when the signal was raised.
  bool WaitFor(std::chrono::steady_clock::duration span);

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

class Connection : public httplib::Stream {
 public:
  // `number` counts the service's connections from 1, in the order accepted.
  Connection(int fd, std::uint64_t number, StopSignal& stop);

  std::uint64_t number() const { return number_; }

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override;

  // The request bytes of the exchange under way handed to the HTTP layer so
  // far, in wire order.
  const std::string& received() const { return received_; }

  // Whether the exchange under way has been logged; set once it has.
  bool logged() const { return logged_; }
  void NoteLogged() { logged_ = true; }

  // The exchange under way is over: its bytes, fault and log mark are forgotten.
  void EndExchange();
  // Exchanges ended on this connection so far.
  int exchanges() const { return exchanges_; }
  // Waits up to `span` for the next request's first byte; false when none
  // came, the client hung up first or the service stops.
  bool AwaitRequest(std::chrono::milliseconds span);

  // From now on nothing more reaches the client.
  void Silence() { silenced_ = true; }
  bool silenced() const { return silenced_; }

  // Waits up to `span`; false as soon as the service stops or the client hangs up.
  bool Idle(std::chrono::milliseconds span);

  void NoteFault(std::string fault) { fault_ = std::move(fault); }
  const std::string& fault() const { return fault_; }

 private:
  bool WaitReady(short events, std::chrono::milliseconds timeout) const;
  bool PeerGone() const;

  int fd_;
  std::uint64_t number_;
  StopSignal& stop_;
  std::string received_;
  char buffer_[4096];
  std::size_t buffered_ = 0;
  std::size_t consumed_ = 0;
  bool silenced_ = false;
  std::string fault_;
  int exchanges_ = 0;
  bool logged_ = false;
};

}  // namespace vostrel::sim
