// One HTTP exchange on a session's libcurl handles: the request as the web
// request routine has prepared it, and what came back.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "textutil/text.h"
#include "web/header_lines.h"
#include "web/web_request.h"

namespace vostrel {

enum class HttpMethod { kGet, kPost, kHead };

struct Exchange {
  Text url;
  HttpMethod method = HttpMethod::kGet;
  std::string_view body;                   // sent by GET and POST; HEAD sends none
  std::vector<HeaderField> fields;         // set in this order
  Text proxy;                              // empty: a direct connection
  Text proxy_authorization;                // the value for the proxy; empty: none
  std::optional<std::int64_t> timeout_ms;  // none: libcurl's own limits, and no deadline
  bool follow_redirects = true;
  const std::atomic<bool>* abort = nullptr;
};

struct ExchangeResult {
  Bytes body = {};
  Text headers = {};  // the final response's header lines, CR LF between them
  int status = 0;
  ExchangeFailure failure = ExchangeFailure::kNone;
};

// The limit for a `timeout_seconds` argument: none (libcurl's own) for -1,
// those seconds for 1 or more, 15 seconds for any other value. It bounds
// connecting and each silence of the server; twice it bounds the whole
// exchange, redirects included.
std::optional<std::int64_t> TimeoutMilliseconds(int timeout_seconds);

struct CurlHandles;

// Any failure (refused, timed out, aborted, oversized, ...) gives the empty
// result with the reason. The handles keep their connections for the next exchange.
ExchangeResult PerformExchange(CurlHandles& handles, const Exchange& exchange);

}  // namespace vostrel
