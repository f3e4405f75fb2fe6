// A bare TCP client for tests that must see exactly what the service sends
// (or fails to send), header order and cut-off bodies included.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vostrel::test {

struct RawReply {
  std::string bytes;    // everything received, in order
  bool closed = false;  // the service closed the connection (else: it went quiet)
};

using EnoughTest = std::function<bool(const std::string& received)>;

// Sends `request` to 127.0.0.1:port and reads until the service closes the
// connection, `quiet` passes without a byte, or `enough` says so.
RawReply RawExchange(int port, const std::string& request, std::chrono::milliseconds quiet,
                     const EnoughTest& enough = nullptr);

// One connection kept for several exchanges, as a keep-alive client holds it.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  // Sends `request` and reads one reply whose length its Content-Length
  // header gives; the reply read so far when `quiet` passes without a byte
  // or the service closes the connection first.
  RawReply Exchange(const std::string& request, std::chrono::milliseconds quiet);
  // Whether the service closes the connection within `span` (else: it stays open).
  bool ClosedWithin(std::chrono::milliseconds span);

 private:
  int fd_;
};

// A POST of `body` to the service path with these header lines (in this
// order). By default the client asks for the connection to be closed after
// the reply, so that reading until the close reads one reply.
std::string PostRequest(const std::string& body, const std::vector<std::string>& header_lines = {
                                                     "Host: 127.0.0.1", "Connection: close"});

// The part after the blank line that ends the head; empty when there is none.
std::string BodyOf(const std::string& reply);

}  // namespace vostrel::test
