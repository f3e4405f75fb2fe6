#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace vostrel::sim::test {

RawReply RawExchange(int port, const std::string& request, std::chrono::milliseconds quiet,
                     const EnoughTest& enough) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    throw std::runtime_error("cannot connect to the service");
  }
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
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
  close(fd);
  return reply;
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

}  // namespace vostrel::sim::test
