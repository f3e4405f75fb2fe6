// The request log: one JSON line per request, telling what crossed the wire.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vostrel::sim {

struct RawRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in wire order
  std::string body;                                          // the bytes after the head
};

// Splits the bytes of one request as they came; a head without its blank line
// gives what is there and an empty body.
RawRequest SplitRawRequest(std::string_view received);

// JSON string contents: quotes, backslashes and control bytes escaped, every
// other byte (also non-UTF-8 ones) written as it is.
std::string JsonEscape(std::string_view bytes);

// {"time":…,"connection":…,"method":…,"path":…,"headers":[[name,value],…],
//  "body":…,"fault":…}; `connection` numbers the service's connections from 1
// in the order they were accepted.
std::string LogLine(const RawRequest& request, std::string_view fault, std::uint64_t connection,
                    std::chrono::system_clock::time_point when);

class RequestLog {
 public:
  RequestLog() = default;
  RequestLog(const RequestLog&) = delete;
  RequestLog& operator=(const RequestLog&) = delete;
  ~RequestLog();

  // Appends to the file; false when it cannot be opened.
  bool Open(const std::string& path);
  // Writes and flushes one line; safe from several connections at once.
  void Write(const RawRequest& request, std::string_view fault, std::uint64_t connection);

 private:
  std::mutex mutex_;
  std::FILE* file_ = nullptr;
};

}  // namespace vostrel::sim
