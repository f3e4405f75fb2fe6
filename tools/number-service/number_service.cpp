#include "number_service.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <thread>

#include "connection.h"
#include "request_log.h"
#include "service_answers.h"

namespace vostrel::sim {
namespace {

constexpr std::size_t kWorkers = 16;
constexpr std::size_t kMaxRequestBody = 1 << 20;

// The connection whose request this thread is serving; handlers run on it.
thread_local Connection* current_connection = nullptr;

// Once per exchange, when its outcome is known.
void LogExchange(RequestLog& log, Connection& connection) {
  if (connection.logged() || connection.received().empty()) return;
  log.Write(SplitRawRequest(connection.received()), connection.fault(), connection.number());
  connection.NoteLogged();
}

// Serves every connection through a Connection, so that the request is kept
// byte for byte (header order included) and faults can silence the reply.
// A connection is kept for further requests until the client closes it, it
// has been idle for the idle limit, it has carried the most replies allowed
// (the last says "Connection: close"), or a fault cut it short.
class Listener : public httplib::Server {
 public:
  Listener(const ServiceOptions& options, StopSignal& stop, RequestLog& log)
      : options_(options), stop_(stop), log_(log) {}

 private:
  bool process_and_close_socket(socket_t sock) override {
    // A reply goes out in two writes (head, body); held back until the
    // client acknowledges the first, a kept connection would wait for the
    // client's delayed acknowledgement on every reply. --split-writes wants
    // just that.
    if (!options_.split_writes) {
      int no_delay = 1;
      setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
    }
    Connection connection(sock, ++connections_, stop_);
    current_connection = &connection;
    bool ok = true;
    for (;;) {
      const bool last =
          options_.keepalive_max && connection.exchanges() + 1 >= *options_.keepalive_max;
      bool closed = false;
      ok = process_request(connection, last, closed, nullptr);
      LogExchange(log_, connection);
      connection.EndExchange();
      if (!ok || closed || last || connection.silenced() ||
          !connection.AwaitRequest(std::chrono::milliseconds(options_.idle_close_ms))) {
        break;
      }
    }
    current_connection = nullptr;
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return ok;
  }

  const ServiceOptions& options_;
  StopSignal& stop_;
  RequestLog& log_;
  std::atomic<std::uint64_t> connections_{0};
};

// Plain address reuse; the library's default would also let a second server
// share the port.
void ReuseAddress(socket_t sock) {
  int yes = 1;
  setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

// The library routes by regular expression: the path's dots must match dots only.
std::string RoutePattern(std::string_view path) {
  std::string pattern;
  for (char c : path) {
    if (c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

}  // namespace

struct NumberService::Impl {
  explicit Impl(ServiceOptions opts) : options(std::move(opts)), answers(options) {}

  void Route();

  ServiceOptions options;
  StopSignal stop;
  RequestLog log;
  ServiceAnswers answers;
  Listener listener{options, stop, log};
  std::thread thread;
  int port = 0;
};

void NumberService::Impl::Route() {
  const std::string path = RoutePattern(kServicePath);
  // The link's round trip, before any reply; the first on a connection also
  // pays for the handshake.
  if (options.rtt_ms > 0) {
    listener.set_pre_routing_handler([this](const httplib::Request&, httplib::Response&) {
      Connection& connection = *current_connection;
      connection.Idle(
          std::chrono::milliseconds(options.rtt_ms * (connection.exchanges() == 0 ? 2 : 1)));
      return httplib::Server::HandlerResponse::Unhandled;
    });
  }
  listener.Post(path, [this](const httplib::Request& request, httplib::Response& response) {
    answers.Answer(request, response, *current_connection);
  });
  // A reply made whole is logged before it goes out, so that a client on a
  // kept connection finds its exchange in the log once it has the reply; a
  // reply that streams (or stalls) is logged when it has ended.
  listener.set_post_routing_handler([this](const httplib::Request&, httplib::Response& response) {
    if (!response.content_provider_) LogExchange(log, *current_connection);
  });
  const auto not_allowed = [](const httplib::Request&, httplib::Response& response) {
    ErrorReply(response, 405, "method not allowed");
  };
  listener.Get(path, not_allowed);
  listener.Put(path, not_allowed);
  listener.Patch(path, not_allowed);
  listener.Delete(path, not_allowed);
  listener.Options(path, not_allowed);
  // Statuses of the HTTP layer itself (404, 400, 413) get a JSON body too;
  // replies that already carry one keep it.
  listener.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request&, httplib::Response& response) {
        if (!response.body.empty() || response.content_provider_) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        ErrorReply(response, response.status, "request refused");
        return httplib::Server::HandlerResponse::Handled;
      }));
}

NumberService::NumberService(ServiceOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

NumberService::~NumberService() { Stop(); }

bool NumberService::Start(std::string& error) {
  Impl& s = *impl_;
  if (!s.options.log_path.empty() && !s.log.Open(s.options.log_path)) {
    error = "cannot open the log file " + s.options.log_path;
    return false;
  }
  s.Route();
  s.listener.new_task_queue = [] { return new httplib::ThreadPool(kWorkers); };
  s.listener.set_socket_options(ReuseAddress);
  s.listener.set_payload_max_length(kMaxRequestBody);
  // What the replies' Keep-Alive header announces.
  s.listener.set_keep_alive_timeout((s.options.idle_close_ms + 999) / 1000);
  s.listener.set_keep_alive_max_count(
      static_cast<std::size_t>(s.options.keepalive_max.value_or(std::numeric_limits<int>::max())));
  if (s.options.port == 0) {
    s.port = s.listener.bind_to_any_port(s.options.host);
  } else if (s.listener.bind_to_port(s.options.host, s.options.port)) {
    s.port = s.options.port;
  }
  if (s.port <= 0) {
    error = "cannot listen on " + s.options.host + ":" + std::to_string(s.options.port);
    return false;
  }
  s.thread = std::thread([&s] { s.listener.listen_after_bind(); });
  // stop() only works on a running server: wait until the loop has begun.
  while (!s.listener.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return true;
}

int NumberService::port() const { return impl_->port; }

void NumberService::Stop() {
  impl_->stop.Raise();
  impl_->listener.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace vostrel::sim
