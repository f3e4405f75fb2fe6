// A request built from any URL and header block, as libcurl puts it on the
// wire: a loopback server takes each head that arrives, and every line of it
// must be free of control bytes (the CR LF that ends it aside), its request
// line "METHOD SP target SP HTTP/1.1" with a target holding no space. Nothing
// adds lines of its own: besides those libcurl writes from the URL and the
// body, a head holds no more lines than the caller's block and the defaults.
//
// Input: a flag (set: the URL is a path on the server; clear: the whole URL,
// sent through the server as a proxy, so that no host name is ever looked
// up), a method byte, then the URL text and the header block.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "web/web_request.h"

namespace vostrel::fuzz {
namespace {

constexpr std::string_view kReply =
    "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// A client that stops sending within a head for this long is given up on.
constexpr int kReadLimitMs = 2000;

// Accepts connections on 127.0.0.1 for the life of the process, keeps each
// request's head and answers it with kReply.
class HeadCatcher {
 public:
  HeadCatcher() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    VOSTREL_FUZZ_CHECK(listener_ >= 0);
    VOSTREL_FUZZ_CHECK(bind(listener_, reinterpret_cast<sockaddr*>(&address), length) == 0);
    VOSTREL_FUZZ_CHECK(listen(listener_, 16) == 0);
    VOSTREL_FUZZ_CHECK(getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~HeadCatcher() {
    stopping_ = true;
    thread_.join();
    close(listener_);
  }

  int port() const { return port_; }

  std::vector<std::string> TakeHeads() {
    std::lock_guard lock(mutex_);
    return std::exchange(heads_, {});
  }

 private:
  void Serve() {
    while (!stopping_) {
      pollfd entry{listener_, POLLIN, 0};
      if (poll(&entry, 1, 50) != 1) continue;
      const int socket = accept(listener_, nullptr, nullptr);
      if (socket < 0) continue;
      std::string head;
      if (ReadHead(socket, head)) {
        {
          std::lock_guard lock(mutex_);
          heads_.push_back(std::move(head));
        }
        send(socket, kReply.data(), kReply.size(), MSG_NOSIGNAL);
      }
      close(socket);
    }
  }

  // Up to and with the empty line that ends a head; false when the client
  // closes or stalls first.
  static bool ReadHead(int socket, std::string& head) {
    char buffer[4096];
    for (;;) {
      pollfd entry{socket, POLLIN, 0};
      if (poll(&entry, 1, kReadLimitMs) != 1) return false;
      const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
      if (got <= 0) return false;
      head.append(buffer, static_cast<std::size_t>(got));
      const std::size_t end = head.find("\r\n\r\n");
      if (end != std::string::npos) {
        head.resize(end + 4);
        return true;
      }
    }
  }

  int listener_ = socket(AF_INET, SOCK_STREAM, 0);
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

HeadCatcher& Catcher() {
  // Without the environment's proxies, a path on the catcher is reached
  // directly.
  static HeadCatcher catcher = [] {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
      unsetenv(name);
    }
    return HeadCatcher();
  }();
  return catcher;
}

// The default lines that a block can receive: Accept, Referer,
// Accept-Language, User-Agent and Content-Type.
constexpr std::size_t kDefaultLines = 5;

// The non-empty lines of a header block, each at most one line of a head.
std::size_t BlockLines(std::string_view block) {
  std::size_t lines = 0;
  for (std::size_t at = 0; at <= block.size();) {
    const std::size_t end = std::min(block.find("\r\n", at), block.size());
    if (end > at) ++lines;
    at = end + 2;
  }
  return lines;
}

// Host and Authorization from the URL, Content-Length or Transfer-Encoding
// for the body: lines that a caller's line may replace but never adds to.
bool IsLibcurlsOwn(std::string_view line) {
  std::string name(line.substr(0, line.find(':')));
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name == "HOST" || name == "AUTHORIZATION" || name == "CONTENT-LENGTH" ||
         name == "TRANSFER-ENCODING";
}

bool IsControlByte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

void CheckRequestLine(std::string_view line) {
  const std::size_t method_end = line.find(' ');
  VOSTREL_FUZZ_CHECK(method_end != std::string_view::npos);
  const std::string_view method = line.substr(0, method_end);
  VOSTREL_FUZZ_CHECK(method == "GET" || method == "POST" || method == "HEAD" ||
                     method == "CONNECT");
  constexpr std::string_view kVersion = " HTTP/1.1";
  VOSTREL_FUZZ_CHECK(line.size() > method_end + 1 + kVersion.size());
  VOSTREL_FUZZ_CHECK(line.ends_with(kVersion));
  const std::string_view target =
      line.substr(method_end + 1, line.size() - method_end - 1 - kVersion.size());
  VOSTREL_FUZZ_CHECK(target.find(' ') == std::string_view::npos);
}

void CheckHead(const std::string& head, std::size_t most_lines) {
  std::string_view rest = head;
  bool first = true;
  std::size_t lines = 0;
  for (std::size_t end = rest.find("\r\n"); end != 0; end = rest.find("\r\n")) {
    VOSTREL_FUZZ_CHECK(end != std::string_view::npos);
    const std::string_view line = rest.substr(0, end);
    for (const char c : line) VOSTREL_FUZZ_CHECK(!IsControlByte(c));
    if (first) {
      CheckRequestLine(line);
    } else if (!IsLibcurlsOwn(line)) {
      ++lines;
    }
    first = false;
    rest.remove_prefix(end + 2);
  }
  VOSTREL_FUZZ_CHECK(rest == "\r\n");
  VOSTREL_FUZZ_CHECK(lines <= most_lines);
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  HeadCatcher& catcher = Catcher();
  const bool on_the_catcher = input.TakeFlag();
  const int method = input.TakeByte() % 3;
  const Text url_text = input.TakeText();
  Text headers = input.TakeText();
  const std::size_t most_lines = BlockLines(headers) + kDefaultLines;

  const std::string address = "127.0.0.1:" + std::to_string(catcher.port());
  WebRequestOptions options;
  options.method = method;
  options.body_text = "a=1";
  options.headers = &headers;
  options.no_redirect = true;
  options.timeout_seconds = 2;
  if (!on_the_catcher) options.proxy = address;
  catcher.TakeHeads();
  WebRequest(on_the_catcher ? "http://" + address + "/" + url_text : url_text, options);

  for (const std::string& head : catcher.TakeHeads()) CheckHead(head, most_lines);
}

}  // namespace vostrel::fuzz
