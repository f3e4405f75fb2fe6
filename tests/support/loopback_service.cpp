#include "loopback_service.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "service/service.h"
#include "wait_for.h"

namespace vostrel::test {

// Reads the integer after "pageindex": in a JSON body, e.g. 7 from "pageindex":7, and returns -1
// when the field is absent.
int PageOf(const std::string& body) {
  constexpr std::string_view kField = R"("pageindex":)";
  const std::size_t at = body.find(kField);
  return at == std::string::npos ? -1 : std::atoi(body.c_str() + at + kField.size());
}

LoopbackService::LoopbackService() {
  server_.Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
    Handle(request, response);
  });
  // One request per connection: a connection kept by the client would hold
  // stop() for the server's keep-alive timeout.
  server_.set_keep_alive_max_count(1);
  port_ = server_.bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  // stop() is a no-op until the accept loop runs; wait for it (bounded).
  WaitFor([this] { return server_.is_running(); }, std::chrono::seconds(30));
}

LoopbackService::~LoopbackService() {
  server_.stop();
  thread_.join();
}

Text LoopbackService::endpoint() const {
  return ConcatText("http://127.0.0.1:", ToText(port_), kServicePath);
}

void LoopbackService::SetReply(std::string body) {
  SetResponder([body = std::move(body)](const ReceivedRequest&) { return body; });
}

void LoopbackService::SetResponder(std::function<std::string(const ReceivedRequest&)> responder) {
  std::lock_guard lock(mutex_);
  responder_ = std::move(responder);
}

void LoopbackService::SetOnRequest(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  on_request_ = std::move(hook);
}

void LoopbackService::SetStatuses(std::function<int(const ReceivedRequest&)> status_of) {
  std::lock_guard lock(mutex_);
  status_of_ = std::move(status_of);
}

std::vector<ReceivedRequest> LoopbackService::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void LoopbackService::Handle(const httplib::Request& request, httplib::Response& response) {
  const ReceivedRequest received{request.method, request.path,
                                 request.get_header_value("Content-Type"), request.body};
  std::function<std::string(const ReceivedRequest&)> responder;
  std::function<void()> hook;
  std::function<int(const ReceivedRequest&)> status_of;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(received);
    responder = responder_;
    hook = on_request_;
    status_of = status_of_;
  }
  // The hook runs after this request is recorded, so requests().size() inside it counts this
  // request. It also runs before the reply is built, so the client waits on it.
  if (hook) hook();
  if (status_of) response.status = status_of(received);
  // Without a responder the reply is an empty JSON-typed body; without status_of the server's
  // default status stands.
  response.set_content(responder ? responder(received) : std::string{}, "application/json");
}

}  // namespace vostrel::test
