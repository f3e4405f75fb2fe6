// What one page's exchange costs on this machine, from the bare floor up.
// Each exchange follows a 10 ms sleep, as in a scan: a thread that slept, and
// the peer that waited for it, wake late on a virtual machine, and that is
// part of every page. The means, in milliseconds:
//   exchange_floor_ms        a request and a reply of a page's sizes between
//                            two threads over a loopback TCP connection, plain
//                            sockets and nothing else
//   handover_floor_ms        a blocking hand-over to a waiting thread and back,
//                            as a worker's visit to the window thread makes
//   simulator_exchange_ms    the same plain socket client asking the simulator
//                            for a page
//   web_request_exchange_ms  WebRequest asking the simulator for a page over
//                            its kept connection, as a scan does
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "number-service/simulator_launch.h"
#include "scan/scan_worker.h"
#include "web/web_request.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 300;
constexpr std::chrono::milliseconds kPause{10};
// A page's reply as the simulator sends it: a head and about 710 bytes of body.
constexpr std::size_t kReplyBody = 710;

template <typename Exchange>
double MeanMsAfterPauses(Exchange exchange) {
  double total = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::this_thread::sleep_for(kPause);
    const Clock::time_point start = Clock::now();
    if (!exchange()) return -1;
    total += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  return total / kRounds;
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {
    const int no_delay = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
  }
  ~Socket() { close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool Send(const std::string& data) const {
    for (std::size_t sent = 0; sent < data.size();) {
      const ssize_t n = send(fd_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }

  // One HTTP message: its head and as many body bytes as it announces.
  std::optional<std::string> ReceiveMessage() const {
    std::string message;
    char buffer[16384];
    for (;;) {
      const std::size_t head_end = message.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        const std::size_t field = message.find("Content-Length: ");
        const std::size_t length =
            field < head_end ? std::strtoul(message.c_str() + field + 16, nullptr, 10) : 0;
        if (message.size() >= head_end + 4 + length) return message;
      }
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return std::nullopt;
      message.append(buffer, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
};

int ConnectLoopback(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

std::string PageRequest(const std::string& host, int port, const std::string& path) {
  const std::string body = vostrel::PageRequestBody(600101, 20, 7);
  return "POST " + path + " HTTP/1.1\r\nHost: " + host + ":" + std::to_string(port) +
         "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A server thread that answers every request on one connection with a reply
// of a page's size, in one write.
double ExchangeFloorMs(const std::string& request) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener, 1);
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  std::thread server([listener] {
    const Socket peer(accept(listener, nullptr, nullptr));
    const std::string reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kReplyBody) +
                              "\r\nContent-Type: application/json\r\n\r\n" +
                              std::string(kReplyBody, 'x');
    while (peer.ReceiveMessage() && peer.Send(reply)) {
    }
  });
  double mean = -1;
  {
    const Socket client(ConnectLoopback(ntohs(address.sin_port)));
    mean = MeanMsAfterPauses([&] { return client.Send(request) && client.ReceiveMessage(); });
  }
  server.join();
  close(listener);
  return mean;
}

double HandoverFloorMs() {
  std::mutex mutex;
  std::condition_variable changed;
  int asked = 0;
  int answered = 0;
  bool done = false;
  std::thread peer([&] {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return done || asked > answered; });
      if (done) return;
      answered = asked;
      changed.notify_all();
    }
  });
  const double mean = MeanMsAfterPauses([&] {
    std::unique_lock lock(mutex);
    const int ask = ++asked;
    changed.notify_all();
    changed.wait(lock, [&] { return answered == ask; });
    return true;
  });
  {
    const std::lock_guard lock(mutex);
    done = true;
  }
  changed.notify_all();
  peer.join();
  return mean;
}

}  // namespace

int main() {
  using namespace vostrel;
  std::optional<sim::SimulatorProcess> simulator;
  try {
    simulator.emplace();
  } catch (const sim::SimulatorNotStarted& failed) {
    std::fprintf(stderr, "%s\n", failed.what());
    return 1;
  }
  const std::string path = simulator->endpoint().substr(simulator->address().size());
  const std::string request = PageRequest(simulator->host(), simulator->port(), path);

  const double floor = ExchangeFloorMs(request);
  const double handover = HandoverFloorMs();
  double simulator_ms = -1;
  {
    const Socket client(ConnectLoopback(simulator->port()));
    simulator_ms = MeanMsAfterPauses([&] {
      const std::optional<std::string> reply =
          client.Send(request) ? client.ReceiveMessage() : std::nullopt;
      return reply && reply->find("\"resultCode\"") != std::string::npos;
    });
  }
  WebRequestOptions post;
  post.method = kMethodPost;
  post.body_text = PageRequestBody(600101, 20, 7);
  const double web_request_ms =
      MeanMsAfterPauses([&] { return !WebRequest(simulator->endpoint(), post).empty(); });

  std::printf("exchange floor: %d exchanges, each after a %lld ms sleep\n", kRounds,
              static_cast<long long>(kPause.count()));
  std::printf("exchange_floor_ms: %.3f\n", floor);
  std::printf("handover_floor_ms: %.3f\n", handover);
  std::printf("simulator_exchange_ms: %.3f\n", simulator_ms);
  std::printf("web_request_exchange_ms: %.3f\n", web_request_ms);
  return floor < 0 || simulator_ms < 0 || web_request_ms < 0 ? 1 : 0;
}
