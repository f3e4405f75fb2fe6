/*
 * Implements the socket stream that the HTTP layer reads and writes, and the stop signal its waits
 * share. Reads pass through a 4096-byte buffer, and every byte handed out is also appended to
 * received_, so the request can be logged as it arrived. EndExchange clears that record between
 * requests on a kept connection. Every wait polls in slices of at most kSlice and checks the
 * StopSignal between slices, so a shutdown ends a blocked read, write or idle wait. Silence makes
 * later writes fail, while AwaitRequest and Idle decide whether the connection goes on.
 */
#include "connection.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

namespace vostrel::sim {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kReadTimeout{5000};
constexpr milliseconds kWriteTimeout{5000};
// How often a wait looks at the stop signal and the peer.
constexpr milliseconds kSlice{100};

// Fills ip and port only for an IPv4 address; on a failed lookup or any other family both keep
// whatever the caller passed in.
void AddressOf(int fd, bool remote, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int rc = remote ? getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length)
                        : getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  if (rc != 0 || address.ss_family != AF_INET) return;
  const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(v4.sin_port);
}

}  // namespace

void StopSignal::Raise() {
  {
    std::lock_guard lock(mutex_);
    raised_ = true;
  }
  changed_.notify_all();
}

bool StopSignal::raised() const {
  std::lock_guard lock(mutex_);
  return raised_;
}

bool StopSignal::WaitFor(std::chrono::steady_clock::duration span) {
  std::unique_lock lock(mutex_);
  // wait_for with a predicate returns the predicate's last value, so this gives true when span ran
  // out unraised and false once raised, including a raise before the call.
  return !changed_.wait_for(lock, span, [this] { return raised_; });
}

Connection::Connection(int fd, std::uint64_t number, StopSignal& stop)
    : fd_(fd), number_(number), stop_(stop) {}

// True when poll reports the events or a hang-up or error, so the following recv or send meets the
// end itself; false on timeout, on a poll failure other than EINTR, or once the stop signal is
// raised.
bool Connection::WaitReady(short events, milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!stop_.raised()) {
    // Rounding up keeps a sub-millisecond rest from ending the wait early: 0.3 ms left polls for 1
    // ms instead of returning false at 0.
    const auto left = std::chrono::ceil<milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds{0}) return false;
    pollfd entry{fd_, events, 0};
    // A 5000 ms timeout becomes about fifty 100 ms polls, with the stop signal checked between
    // them.
    const int ready = poll(&entry, 1, static_cast<int>(std::min(left, kSlice).count()));
    if (ready > 0) return (entry.revents & (events | POLLHUP | POLLERR)) != 0;
    if (ready < 0 && errno != EINTR) return false;
  }
  return false;
}

bool Connection::PeerGone() const {
  // A zero timeout makes this a check, not a wait; it is true only once the peer has shut its
  // sending side or the socket hung up or failed.
  pollfd entry{fd_, POLLRDHUP, 0};
  return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

bool Connection::is_readable() const {
  // Bytes still buffered count as readable without asking the socket.
  return consumed_ < buffered_ || WaitReady(POLLIN, kReadTimeout);
}

bool Connection::is_writable() const { return !silenced_ && WaitReady(POLLOUT, kWriteTimeout); }

// Refills only an emptied buffer, so one call may return fewer bytes than asked even when more
// wait on the socket. Returns -1 on timeout or stop, 0 when the peer closed, and recv's negative
// result on error.
ssize_t Connection::read(char* ptr, size_t size) {
  if (consumed_ == buffered_) {
    if (!WaitReady(POLLIN, kReadTimeout)) return -1;
    const ssize_t got = recv(fd_, buffer_, sizeof buffer_, 0);
    if (got <= 0) return got;
    buffered_ = static_cast<std::size_t>(got);
    consumed_ = 0;
  }
  const std::size_t n = std::min(size, buffered_ - consumed_);
  std::memcpy(ptr, buffer_ + consumed_, n);
  // Only bytes handed to the HTTP layer are recorded; buffered bytes of a pipelined next request
  // enter received_ when they are read.
  received_.append(buffer_ + consumed_, n);
  consumed_ += n;
  return static_cast<ssize_t>(n);
}

ssize_t Connection::write(const char* ptr, size_t size) {
  if (silenced_ || !WaitReady(POLLOUT, kWriteTimeout)) return -1;
  // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
  return send(fd_, ptr, size, MSG_NOSIGNAL);
}

void Connection::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, true, ip, port);
}

void Connection::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(fd_, false, ip, port);
}

int Connection::socket() const { return fd_; }

// The read buffer is kept, so bytes already buffered for the next request carry over to it.
void Connection::EndExchange() {
  received_.clear();
  fault_.clear();
  logged_ = false;
  ++exchanges_;
}

bool Connection::AwaitRequest(milliseconds span) {
  // Buffered bytes are already the start of the next request.
  if (consumed_ < buffered_) return true;
  if (!WaitReady(POLLIN, span)) return false;
  // A hang-up also wakes the wait; only a byte to read starts a request.
  char byte = 0;
  // MSG_PEEK leaves the byte on the socket for the HTTP layer's first read.
  return recv(fd_, &byte, 1, MSG_PEEK) == 1;
}

bool Connection::Idle(milliseconds span) {
  const auto deadline = std::chrono::steady_clock::now() + span;
  for (auto now = std::chrono::steady_clock::now(); now < deadline;
       now = std::chrono::steady_clock::now()) {
    if (PeerGone()) return false;
    // To the deadline itself, not a whole millisecond past it: a modelled
    // round trip is waited for as long as it lasts.
    const std::chrono::steady_clock::duration left = deadline - now;
    // WaitFor gives false only once the stop signal is raised.
    if (!stop_.WaitFor(std::min<std::chrono::steady_clock::duration>(left, kSlice))) return false;
  }
  // Rechecked at the deadline, so a stop or hang-up during the last slice still gives false.
  return !stop_.raised() && !PeerGone();
}

}  // namespace vostrel::sim
