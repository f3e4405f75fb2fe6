// The one routine for HTTP: a synchronous exchange over libcurl with the
// system's default headers, timeouts, proxy and cookie handling.
#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include "textutil/text.h"

namespace vostrel {

struct CurlHandles;

// A reusable request object: one curl handle whose connections are kept
// between the calls that pass it as `request_object`.
class WebSession {
 public:
  WebSession();
  ~WebSession();
  WebSession(const WebSession&) = delete;
  WebSession& operator=(const WebSession&) = delete;
  bool usable() const;
  CurlHandles& handles() const { return *handles_; }

 private:
  std::unique_ptr<CurlHandles> handles_;
};

// A response body larger than this is abandoned and yields the empty result.
inline constexpr std::size_t kMaxResponseBytes = 64u << 20;

// The receive timeout when the caller names none: a server silent this long
// is given up.
inline constexpr int kDefaultTimeoutSeconds = 15;

// The values of WebRequestOptions::method; any other value is "GET".
inline constexpr int kMethodGet = 0;
inline constexpr int kMethodPost = 1;
inline constexpr int kMethodHead = 2;

// Why an exchange gave no reply; kNone when one came, whatever its status.
enum class ExchangeFailure {
  kNone,
  kNoConnection,  // the host has no address, or nothing accepted the connection
  kNoAnswer,      // the server, or the proxy, went silent or took too long
  kOther,         // anything else: a broken or oversized reply, a refused redirect, an abort
};

// The arguments after `url`. Pointers are the caller's in/out and out
// variables, written in place; a null pointer means "left out".
struct WebRequestOptions {
  int method = kMethodGet;
  Text body_text;
  Text* cookies = nullptr;           // in/out; given when not null
  Text* returned_cookies = nullptr;  // out
  Text* headers = nullptr;           // in/out
  Text* returned_headers = nullptr;  // out
  int* status = nullptr;             // out
  bool no_redirect = false;
  Bytes body_bytes;
  Text proxy;
  int timeout_seconds = 0;  // -1: libcurl's own; 1 or more: seconds; else 15
  Text proxy_user;
  Text proxy_password;
  std::optional<int> proxy_auth_mode;  // left out: 1 (Basic)
  WebSession* request_object = nullptr;
  std::optional<bool> merge_cookies;  // left out: true
  // Not one of the routine's own arguments: when it becomes true, the
  // exchange in flight is abandoned at once (the program is shutting down).
  const std::atomic<bool>* abort = nullptr;
  // Nor is this: out, why no reply came.
  ExchangeFailure* failure = nullptr;
};

// Returns a copy of the response body, empty when there is none or the
// exchange failed.
Bytes WebRequest(const Text& url, const WebRequestOptions& options = {});

}  // namespace vostrel
