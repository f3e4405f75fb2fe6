#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vostrel::test {

namespace {

int Connect(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot connect to the service");
  }
  return fd;
}

// A null enough-test reads until silence or close. The quiet span restarts at every poll, so a
// reply that keeps arriving slowly can take far longer than the span in total. A recv result of 0
// or below, whether a close or an error, is reported as closed.
RawReply Receive(int fd, std::chrono::milliseconds quiet, const EnoughTest& enough) {
  RawReply reply;
  char buffer[65536];
  while (!enough || !enough(reply.bytes)) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, static_cast<int>(quiet.count())) <= 0) break;
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) {
      reply.closed = true;
      break;
    }
    reply.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return reply;
}

// Whether `received` holds a whole reply with a Content-Length body.
bool WholeReply(const std::string& received) {
  // Only a Content-Length that appears inside the head counts, so the same text inside a body is
  // ignored. For example, a head ending at offset 100 with "Content-Length: 20" is whole once 124
  // bytes have arrived.
  const std::size_t head_end = received.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  const std::string name = "Content-Length: ";
  const std::size_t at = received.find(name);
  if (at == std::string::npos || at > head_end) return false;
  return received.size() >= head_end + 4 + std::stoul(received.substr(at + name.size()));
}

}  // namespace

RawReply RawExchange(int port, const std::string& request, std::chrono::milliseconds quiet,
                     const EnoughTest& enough) {
  const int fd = Connect(port);
  // MSG_NOSIGNAL makes a send on a connection the service already closed fail with an error,
  // instead of raising SIGPIPE and ending the test process.
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  RawReply reply = Receive(fd, quiet, enough);
  close(fd);
  return reply;
}

RawConnection::RawConnection(int port) : fd_(Connect(port)) {}

RawConnection::~RawConnection() { close(fd_); }

RawReply RawConnection::Exchange(const std::string& request, std::chrono::milliseconds quiet) {
  send(fd_, request.data(), request.size(), MSG_NOSIGNAL);
  return Receive(fd_, quiet, WholeReply);
}

bool RawConnection::ClosedWithin(std::chrono::milliseconds span) {
  // The bytes read are discarded; only whether a close or error came before `span` of silence
  // matters.
  return Receive(fd_, span, nullptr).closed;
}

std::string PostRequest(const std::string& body, const std::vector<std::string>& header_lines) {
  std::string request = "POST /wapclient/douyuCard.do HTTP/1.1\r\n";
  for (const std::string& line : header_lines) request += line + "\r\n";
  return request + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string BodyOf(const std::string& reply) {
  const std::size_t end = reply.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

}  // namespace vostrel::test
