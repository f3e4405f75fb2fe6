// A stand-in for the number service on 127.0.0.1 (ephemeral port): it records
// every POST it receives and answers it with the reply the test sets, or with
// what the test's responder makes of the request.
#pragma once

#include <httplib.h>

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "textutil/text.h"

namespace vostrel::test {

struct ReceivedRequest {
  std::string method;
  std::string path;
  std::string content_type;
  std::string body;
};

// The "pageindex" of a page query's body; -1 when it has none.
int PageOf(const std::string& body);

class LoopbackService {
 public:
  LoopbackService();
  ~LoopbackService();
  LoopbackService(const LoopbackService&) = delete;
  LoopbackService& operator=(const LoopbackService&) = delete;

  // The service path on this server's port.
  Text endpoint() const;
  void SetReply(std::string body);
  // Makes the reply of every request; runs on a server thread while the
  // client waits, so it may also act on the code under test meanwhile.
  void SetResponder(std::function<std::string(const ReceivedRequest&)> responder);
  // Runs inside the handler, before the reply goes out.
  void SetOnRequest(std::function<void()> hook);
  // The status of each reply; 200 when none is set.
  void SetStatuses(std::function<int(const ReceivedRequest&)> status_of);
  std::vector<ReceivedRequest> requests() const;

 private:
  void Handle(const httplib::Request& request, httplib::Response& response);

  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::function<std::string(const ReceivedRequest&)> responder_;
  std::function<void()> on_request_;
  std::function<int(const ReceivedRequest&)> status_of_;
  std::vector<ReceivedRequest> requests_;
};

}  // namespace vostrel::test
