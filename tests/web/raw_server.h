// A bare TCP server on 127.0.0.1 for tests that need a request's bytes exactly
// as they crossed the wire, or a server that misbehaves on purpose.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace vostrel::testing_support {

class RawConnection;

class RawServer {
 public:
  // Runs on the server thread once per connection, after the request head and
  // its Content-Length body have been read; the connection closes after it.
  using Handler = std::function<void(RawConnection&)>;

  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path) const;
  // Every request received so far (head and body), in order.
  std::vector<std::string> Requests() const;

 private:
  friend class RawConnection;
  void Serve();
  void Handle(int connection);
  // Waits until the server is torn down or `limit` passes.
  void WaitForShutdown(std::chrono::milliseconds limit);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable shutdown_;
  bool stopping_ = false;
  std::vector<std::string> requests_;
  std::thread thread_;
};

class RawConnection {
 public:
  RawConnection(RawServer& server, int socket, std::string request)
      : server_(server), socket_(socket), request_(std::move(request)) {}

  const std::string& request() const { return request_; }
  // False once the peer has gone.
  bool Send(std::string_view bytes);
  void WaitForShutdown(std::chrono::milliseconds limit) { server_.WaitForShutdown(limit); }

 private:
  RawServer& server_;
  int socket_;
  std::string request_;
};

// The head of a raw request: its lines up to the blank line, CR LF kept.
std::string RequestHead(const std::string& request);

}  // namespace vostrel::testing_support
