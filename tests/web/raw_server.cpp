#include "raw_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace vostrel::test {
namespace {

// A client that sends nothing for this long is given up on.
constexpr int kReadLimitMs = 5000;

bool WaitReadable(int socket, int limit_ms) {
  pollfd entry{socket, POLLIN, 0};
  return poll(&entry, 1, limit_ms) == 1;
}

std::string Lowered(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::size_t ContentLength(const std::string& head) {
  const std::string lowered = Lowered(head);
  const std::size_t at = lowered.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::stoul(head.substr(at + 17));
}

// The head and as many body bytes as it announces; what arrived when the
// client stops sending early.
std::string ReadRequest(int socket) {
  std::string request;
  char buffer[4096];
  std::size_t wanted = std::string::npos;
  while (request.size() < wanted && WaitReadable(socket, kReadLimitMs)) {
    const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    request.append(buffer, static_cast<std::size_t>(got));
    const std::size_t end = request.find("\r\n\r\n");
    if (wanted == std::string::npos && end != std::string::npos) {
      wanted = end + 4 + ContentLength(request.substr(0, end + 2));
    }
  }
  return request;
}

}  // namespace

RawServer::RawServer(Handler handler) : handler_(std::move(handler)) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("raw server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

RawServer::~RawServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  shutdown_.notify_all();
  thread_.join();
  close(listener_);
}

std::string RawServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> RawServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<int> RawServer::RequestConnections() const {
  std::lock_guard lock(mutex_);
  return request_connections_;
}

bool RawServer::WaitUntilHandled(std::size_t requests, std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, limit, [&] { return handled_ >= requests; });
}

bool RawServer::WaitUntilClientClosed(std::size_t connections,
                                      std::chrono::milliseconds limit) const {
  std::unique_lock lock(mutex_);
  return progress_.wait_for(lock, limit, [&] { return client_closed_ >= connections; });
}

std::size_t RawServer::ClientClosed() const {
  std::lock_guard lock(mutex_);
  return client_closed_;
}

void RawServer::Serve() {
  std::vector<Open> open;  // kept for their next request
  int accepted = 0;
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) break;
    }
    std::vector<pollfd> watched{{listener_, POLLIN, 0}};
    for (const Open& connection : open) watched.push_back({connection.socket, POLLIN, 0});
    if (poll(watched.data(), watched.size(), 50) <= 0) continue;
    std::vector<Open> still_open;
    for (std::size_t i = 0; i < open.size(); ++i) {
      if (watched[i + 1].revents == 0 || Handle(open[i])) still_open.push_back(open[i]);
    }
    open = std::move(still_open);
    if (watched[0].revents != 0) {
      const int socket = accept(listener_, nullptr, nullptr);
      if (socket < 0) continue;
      Open connection{socket, accepted++, 0};
      if (Handle(connection)) open.push_back(connection);
    }
  }
  for (const Open& connection : open) close(connection.socket);
}

bool RawServer::Handle(Open& connection) {
  std::string request = ReadRequest(connection.socket);
  if (request.empty()) {
    close(connection.socket);
    std::lock_guard lock(mutex_);
    ++client_closed_;
    progress_.notify_all();
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    request_connections_.push_back(connection.number);
  }
  RawConnection raw(*this, connection.socket, std::move(request), connection.served++);
  handler_(raw);
  if (!raw.keep_open_) {
    if (raw.reset_) {
      const linger abrupt{1, 0};
      setsockopt(connection.socket, SOL_SOCKET, SO_LINGER, &abrupt, sizeof abrupt);
    }
    close(connection.socket);
  }
  std::lock_guard lock(mutex_);
  ++handled_;
  progress_.notify_all();
  return raw.keep_open_;
}

void RawServer::WaitForShutdown(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  shutdown_.wait_for(lock, limit, [this] { return stopping_; });
}

bool RawConnection::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL: a client that has gone must not kill the test with SIGPIPE.
    const ssize_t sent = send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

std::string RequestHead(const std::string& request) {
  const std::size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? request : request.substr(0, end + 2);
}

}  // namespace vostrel::test
