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

namespace vostrel::test {

class RawConnection;

class RawServer {
 public:
  // Runs on the server thread once per request, after its head and its
  // Content-Length body have been read; the connection closes after it
  // unless the handler keeps it open for the next request.
  using Handler = std::function<void(RawConnection&)>;

  explicit RawServer(Handler handler);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string Url(std::string_view path) const;
  // Every request received so far (head and body), in order.
  std::vector<std::string> Requests() const;
  // For each request of Requests(), the connection it came on, counted from 0
  // in the order they were accepted.
  std::vector<int> RequestConnections() const;
  // False when `limit` passes first. Handled: the handler has returned and
  // the connection has been closed or kept.
  bool WaitUntilHandled(std::size_t requests, std::chrono::milliseconds limit) const;
  // Connections that the client closed without sending a request on them
  // (a kept connection, or one left unused).
  bool WaitUntilClientClosed(std::size_t connections, std::chrono::milliseconds limit) const;
  std::size_t ClientClosed() const;

 private:
  friend class RawConnection;
  struct Open {
    int socket;
    int number;  // in the order accepted
    int served;  // requests so far
  };
  void Serve();
  // Reads one request and runs the handler; false when the connection has
  // been closed, by either side. A connection closed before a request is not
  // taken for one.
  bool Handle(Open& connection);
  // Waits until the server is torn down or `limit` passes.
  void WaitForShutdown(std::chrono::milliseconds limit);

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable shutdown_;
  mutable std::condition_variable progress_;
  bool stopping_ = false;
  std::vector<std::string> requests_;
  std::vector<int> request_connections_;
  std::size_t handled_ = 0;
  std::size_t client_closed_ = 0;
  std::thread thread_;
};

class RawConnection {
 public:
  RawConnection(RawServer& server, int socket, std::string request, int requests_before)
      : server_(server),
        socket_(socket),
        request_(std::move(request)),
        requests_before_(requests_before) {}

  const std::string& request() const { return request_; }
  // How many requests this connection carried before this one.
  int requests_before() const { return requests_before_; }
  // The server's end of the connection, for tests that ask its kernel state.
  int socket() const { return socket_; }
  // False once the peer has gone.
  bool Send(std::string_view bytes);
  void WaitForShutdown(std::chrono::milliseconds limit) { server_.WaitForShutdown(limit); }
  // After the handler, wait for the next request on this connection.
  void KeepOpen() { keep_open_ = true; }
  // Close with a reset instead of an orderly close.
  void ResetOnClose() { reset_ = true; }

 private:
  friend class RawServer;
  RawServer& server_;
  int socket_;
  std::string request_;
  int requests_before_;
  bool keep_open_ = false;
  bool reset_ = false;
};

// The head of a raw request: its lines up to the blank line, CR LF kept.
std::string RequestHead(const std::string& request);

}  // namespace vostrel::test
