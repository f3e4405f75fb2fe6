#include "web/web_request.h"

#include "textutil/base64.h"
#include "textutil/codepage.h"
#include "web/cookies.h"
#include "web/curl_exchange.h"
#include "web/header_lines.h"
#include "web/url_text.h"

namespace vostrel {
namespace {

HttpMethod MethodOf(int method) {
  switch (method) {
    case 1:
      return HttpMethod::kPost;
    case 2:
      return HttpMethod::kHead;
    default:
      return HttpMethod::kGet;  // 0, and any value out of range
  }
}

// Basic credentials, only for a named proxy, a named user and mode 1; an
// empty password still sends "user:".
Text ProxyAuthorization(const WebRequestOptions& options) {
  if (options.proxy.empty() || options.proxy_user.empty() ||
      options.proxy_auth_mode.value_or(1) != 1) {
    return {};
  }
  const Text credentials = ConcatText(options.proxy_user, ":", options.proxy_password);
  return ConcatText("Basic ", Base64Encode(ToBytes(credentials)));
}

std::string_view BodyOf(const WebRequestOptions& options) {
  if (options.body_bytes.empty()) return options.body_text;
  return {reinterpret_cast<const char*>(options.body_bytes.data()), options.body_bytes.size()};
}

Exchange DescribeExchange(Text escaped_url, const WebRequestOptions& options, const Text& headers) {
  Exchange exchange;
  exchange.url = std::move(escaped_url);
  exchange.method = MethodOf(options.method);
  exchange.body = BodyOf(options);
  // The cookies go before the header lines, in the order they are set.
  if (options.cookies != nullptr && !options.cookies->empty()) {
    exchange.fields.push_back({"Cookie", *options.cookies});
  }
  for (HeaderField& field : HeaderFields(headers)) exchange.fields.push_back(std::move(field));
  exchange.proxy = options.proxy;
  exchange.proxy_authorization = ProxyAuthorization(options);
  exchange.timeout_ms = TimeoutMilliseconds(options.timeout_seconds);
  exchange.follow_redirects = !options.no_redirect;
  exchange.abort = options.abort;
  return exchange;
}

template <typename T>
void Store(T* destination, T value) {
  if (destination != nullptr) *destination = std::move(value);
}

}  // namespace

Bytes WebRequest(const Text& url, const WebRequestOptions& options) {
  // Calls without a request object of their own share their thread's: it
  // keeps the last connection open for the thread's next exchange, and
  // closes it when the thread ends.
  thread_local WebSession thread_session;
  WebSession* session = options.request_object;
  if (session == nullptr) {
    if (!thread_session.usable()) return {};  // outputs stay untouched
    session = &thread_session;
  }

  Text own_headers;
  Text& headers = options.headers != nullptr ? *options.headers : own_headers;
  Text escaped_url = EscapeUrl(url);
  AppendDefaultHeaders(headers, RefererOf(escaped_url));

  ExchangeResult reply = PerformExchange(
      session->handles(), DescribeExchange(std::move(escaped_url), options, headers));

  const Text returned_headers = NormalizeSetCookieNames(reply.headers);
  Text returned_cookies = CollectSetCookies(returned_headers);
  if (options.cookies != nullptr && options.merge_cookies.value_or(true)) {
    returned_cookies = MergeCookies(*options.cookies, returned_cookies);
  }
  Store(options.returned_headers, returned_headers);
  Store(options.status, reply.status);
  Store(options.failure, reply.failure);
  Store(options.returned_cookies, std::move(returned_cookies));
  return std::move(reply.body);
}

}  // namespace vostrel
