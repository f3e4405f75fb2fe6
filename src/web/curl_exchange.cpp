#include "web/curl_exchange.h"

#include <curl/curl.h>
#include <poll.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

#include "web/curl_handles.h"
#include "web/quick_ack.h"
#include "web/redirect_hop.h"
#include "web/web_request.h"

namespace vostrel {
namespace {

using Clock = std::chrono::steady_clock;

// Without these removal markers libcurl would add its own Accept and
// Content-Type lines, "Expect: 100-continue" before a large body and
// "Proxy-Connection" on requests through a proxy.
constexpr const char* kSuppressedCurlHeaders[] = {
    "Accept:", "Content-Type:", "Expect:", "Proxy-Connection:"};

constexpr std::int64_t kDefaultTimeoutMs = std::int64_t{kDefaultTimeoutSeconds} * 1000;

// How often a transfer looks at its abort flag and its deadline.
constexpr std::chrono::milliseconds kAbortLook{50};

// A whole exchange, redirects included, ends after this many stall limits,
// so that a server sending a byte now and then cannot hold it for ever.
constexpr int kStallLimitsPerExchange = 2;

// A redirect loop ends after this many hops, as in common HTTP clients.
constexpr int kMaxRedirects = 10;

struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// A line that libcurl cannot take (out of memory) is left out.
void Append(HeaderList& list, const Text& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (head == nullptr) return;
  (void)list.release();  // the head stays the same once the list has one line
  list.reset(head);
}

// CR and LF would start a line of their own; no other control byte belongs
// on the wire either.
bool HasControlByte(const Text& text) {
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
}

// HTTP's token characters, the only ones a field name may hold.
bool IsToken(const Text& name) {
  constexpr std::string_view kSymbols = "!#$%&'*+-.^_`|~";
  return !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x80 && std::isalnum(byte)) || kSymbols.find(c) != std::string_view::npos;
  });
}

// The field in libcurl's syntax, where "Name;" sends an empty value ("Name:"
// would remove the header). A field whose name is not a token, or whose value
// holds a control byte (CR LF would inject a line of its own), is refused.
std::optional<Text> CurlHeaderLine(const HeaderField& field) {
  if (!IsToken(field.name) || HasControlByte(field.value)) return std::nullopt;
  return field.value.empty() ? ConcatText(field.name, ";")
                             : ConcatText(field.name, ": ", field.value);
}

struct RequestHeaders {
  HeaderList to_server;
  // Sent after the server's lines on a request handed to the proxy, and
  // alone on a CONNECT, so the origin never sees them through a tunnel, not
  // even after a redirect from http to https.
  HeaderList to_proxy;
};

RequestHeaders BuildHeaders(const Exchange& exchange) {
  RequestHeaders headers;
  if (!exchange.proxy_authorization.empty()) {
    Append(headers.to_proxy, ConcatText("Proxy-Authorization: ", exchange.proxy_authorization));
  }
  for (const HeaderField& field : exchange.fields) {
    if (const std::optional<Text> line = CurlHeaderLine(field)) Append(headers.to_server, *line);
  }
  for (const char* marker : kSuppressedCurlHeaders) Append(headers.to_server, marker);
  return headers;
}

// What arrives, and the watchdog that gives up on a stalled or aborted
// exchange.
struct Receiver {
  const curl_socket_t* socket = nullptr;  // the connection's, once there is one
  Bytes body;
  TextArray header_lines;           // of the latest response only
  bool in_head = false;             // between a status line and the empty line after it
  bool request_unanswered = false;  // a request went out and no status line came back yet
  std::size_t header_bytes = 0;
  std::optional<Clock::duration> stall_limit;
  const std::atomic<bool>* abort = nullptr;
  Clock::time_point last_activity = Clock::now();
  curl_off_t bytes_moved = 0;
  bool stalled = false;  // given up for the silence
};

// Returning less than was offered makes libcurl abandon the transfer.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  Receiver& receiver = *static_cast<Receiver*>(user);
  const std::size_t length = size * count;
  if (length > kMaxResponseBytes - receiver.body.size()) return 0;
  receiver.body.insert(receiver.body.end(), data, data + length);
  return length;
}

// A server that holds a reply's body back until its head is acknowledged
// (Nagle's algorithm on, head and body written apart) sends it at once.
void AcknowledgeAtOnce(const Receiver& receiver) {
  if (receiver.socket != nullptr) ArmQuickAck(*receiver.socket);
}

std::size_t OnHeaderLine(char* data, std::size_t size, std::size_t count, void* user) {
  Receiver& receiver = *static_cast<Receiver*>(user);
  const std::size_t length = size * count;
  if (length > kMaxResponseBytes - receiver.header_bytes) return 0;
  receiver.header_bytes += length;
  receiver.last_activity = Clock::now();

  Text line(data, length);
  line.resize(std::min(line.find('\0'), line.find_last_not_of("\r\n") + 1));
  // A status line starts the next response (a redirect, a 1xx, a proxy's
  // CONNECT reply): only the final response's lines are kept. The empty line
  // ends a head; what comes after the body (a chunked reply's trailer) is
  // not among the response's header lines.
  if (CompareText(ToUpperCase(TextLeft(line, 5)), "HTTP/") == 0) {
    AcknowledgeAtOnce(receiver);
    receiver.header_lines.clear();
    receiver.in_head = true;
    receiver.request_unanswered = false;
  } else if (line.empty()) {
    receiver.in_head = false;
  } else if (receiver.in_head) {
    receiver.header_lines.push_back(std::move(line));
  }
  return length;
}

int OnProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
  Receiver& receiver = *static_cast<Receiver*>(user);
  if (receiver.abort != nullptr && receiver.abort->load()) return 1;
  const Clock::time_point now = Clock::now();
  if (downloaded + uploaded != receiver.bytes_moved) {
    receiver.bytes_moved = downloaded + uploaded;
    receiver.last_activity = now;
  }
  receiver.stalled =
      receiver.stall_limit.has_value() && now - receiver.last_activity > *receiver.stall_limit;
  return receiver.stalled ? 1 : 0;
}

// Runs before each request goes out. Connecting has its own limit: the stall
// watch starts once connected. When a reused connection dies before any reply,
// libcurl sends the request again on a new one; the first copy may have
// reached the server, so the exchange fails instead. A connection that closed
// while idle is noticed before the request and never carries it.
int OnRequestReady(void* user, char*, char*, int, int) {
  Receiver& receiver = *static_cast<Receiver*>(user);
  if (receiver.request_unanswered) return CURL_PREREQFUNC_ABORT;
  receiver.request_unanswered = true;
  receiver.last_activity = Clock::now();
  return CURL_PREREQFUNC_OK;
}

void SetBody(CURL* curl, std::string_view body) {
  curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  // An empty view may have no data: libcurl would then read the body from stdin.
  curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.empty() ? "" : body.data());
}

void SetMethod(CURL* curl, const Exchange& exchange) {
  switch (exchange.method) {
    case HttpMethod::kHead:
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
      break;
    case HttpMethod::kPost:
      SetBody(curl, exchange.body);
      break;
    case HttpMethod::kGet:
      // A GET with a body keeps it, as the request was asked for.
      if (!exchange.body.empty()) {
        SetBody(curl, exchange.body);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "GET");
      }
      break;
  }
}

bool IsPlainHttp(const Text& url) {
  return CompareText(ToUpperCase(TextLeft(url, 7)), "HTTP://") == 0;
}

// A named proxy serves every host, whatever the environment says. Without
// one, libcurl takes the environment's proxy for each connection's scheme
// and host (https_proxy, all_proxy and no_proxy in either case), except an
// upper-case HTTP_PROXY, which it ignores because a CGI program finds a
// request's "Proxy:" header there; this program is none, and takes it.
// Credentials in a proxy URL go, as Basic, to the proxy alone, and no other
// scheme is tried after a refusal.
void SetProxy(CURL* curl, const Exchange& exchange) {
  curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<unsigned long>(CURLAUTH_BASIC));
  if (!exchange.proxy.empty()) {
    curl_easy_setopt(curl, CURLOPT_PROXY, exchange.proxy.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    return;
  }
  const char* lower = std::getenv("http_proxy");
  const char* upper = std::getenv("HTTP_PROXY");
  if (lower == nullptr && upper != nullptr && *upper != '\0' && IsPlainHttp(exchange.url)) {
    curl_easy_setopt(curl, CURLOPT_PROXY, upper);
  }
}

void SetTransport(CURL* curl, const Exchange& exchange) {
  curl_easy_setopt(curl, CURLOPT_URL, exchange.url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (exchange.timeout_ms.has_value()) {
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(*exchange.timeout_ms));
  }
  SetProxy(curl, exchange);
  // Certificate errors are ignored: untrusted issuer, wrong usage, name
  // mismatch and bad dates cannot be told apart here, so none is checked.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  // A body announced over the cap is refused before it comes. A HEAD reply
  // announces the length of a body that it never sends, so it is not checked.
  if (exchange.method != HttpMethod::kHead) {
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxResponseBytes));
  }
}

// Runs for every new connection; libcurl names the socket of a transfer
// only once it has ended.
int OnSocketOpened(void* user, curl_socket_t socket, curlsocktype) {
  *static_cast<curl_socket_t*>(user) = socket;
  return CURL_SOCKOPT_OK;
}

void SetReceiver(CURL* curl, Receiver& receiver) {
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &receiver);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeaderLine);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &receiver);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &receiver);
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, OnRequestReady);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &receiver);
}

// What ends a transfer before libcurl does: the abort flag, and the deadline
// of the whole exchange.
struct Ending {
  const std::atomic<bool>* abort = nullptr;
  std::optional<Clock::time_point> deadline;

  bool Due() const { return Aborted() || Late(); }
  bool Aborted() const { return abort != nullptr && abort->load(); }
  bool Late() const { return deadline.has_value() && Clock::now() >= *deadline; }
};

// Why a transfer that libcurl ended with `outcome` gave no reply.
ExchangeFailure FailureOf(CURLcode outcome, const Receiver& receiver, const Ending& ending) {
  switch (outcome) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return ExchangeFailure::kNoConnection;
    case CURLE_OPERATION_TIMEDOUT:
      return ExchangeFailure::kNoAnswer;
    default:
      break;
  }
  if (ending.Aborted()) return ExchangeFailure::kOther;
  return receiver.stalled || ending.Late() ? ExchangeFailure::kNoAnswer : ExchangeFailure::kOther;
}

// Runs the transfer to its end, looking at its ending at least every
// kAbortLook: libcurl itself calls back only about once a second while a
// connection is silent, and a program that is ending cannot wait that long.
// Between the looks the thread sleeps until a socket of the transfer is ready.
CURLcode Transfer(CurlHandles& handles, const Ending& ending) {
  CURL* curl = handles.easy.get();
  CURLM* driver = handles.driver.get();
  handles.idle_socket = CURL_SOCKET_BAD;  // an unfinished transfer closes its connection
  if (curl_multi_add_handle(driver, curl) != CURLM_OK) return CURLE_FAILED_INIT;
  CURLcode outcome = CURLE_ABORTED_BY_CALLBACK;
  for (int running = 1;;) {
    if (curl_multi_perform(driver, &running) != CURLM_OK) {
      outcome = CURLE_FAILED_INIT;
      break;
    }
    if (running == 0) {
      int left = 0;
      while (const CURLMsg* message = curl_multi_info_read(driver, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl) {
          outcome = message->data.result;
          // Only while the handle belongs to the driver does libcurl name the
          // socket of the connection it kept (none when it closed it).
          if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &handles.idle_socket) != CURLE_OK) {
            handles.idle_socket = CURL_SOCKET_BAD;
          }
        }
      }
      break;
    }
    if (ending.Due()) break;
    if (curl_multi_poll(driver, nullptr, 0, kAbortLook.count(), nullptr) != CURLM_OK) {
      outcome = CURLE_FAILED_INIT;
      break;
    }
  }
  curl_multi_remove_handle(driver, curl);
  return outcome;
}

// An idle HTTP/1.1 connection with anything to read has been closed or reset
// by the server (or sent what nobody asked for). libcurl notices a reset only
// once the request has gone out on it.
bool IdleConnectionEnded(curl_socket_t socket) {
  if (socket == CURL_SOCKET_BAD) return false;
  pollfd entry{socket, POLLIN, 0};
  return poll(&entry, 1, 0) != 0;
}

Text JoinLines(const TextArray& lines) {
  Text joined;
  for (const Text& line : lines) {
    if (!joined.empty()) joined += kCrLf;
    joined += line;
  }
  return joined;
}

struct Hop {
  bool completed = false;
  ExchangeResult result;
  Text location;  // the absolute target of a redirect; empty: none
};

// One request and its response; a redirect is reported, not followed.
Hop RunHop(CurlHandles& handles, const Exchange& exchange, const Ending& ending) {
  CURL* curl = handles.easy.get();
  Receiver receiver;
  receiver.socket = &handles.socket;
  receiver.abort = exchange.abort;
  if (exchange.timeout_ms.has_value()) {
    receiver.stall_limit = std::chrono::milliseconds(*exchange.timeout_ms);
  }
  const RequestHeaders headers = BuildHeaders(exchange);
  SetTransport(curl, exchange);
  SetMethod(curl, exchange);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.to_server.get());
  curl_easy_setopt(curl, CURLOPT_PROXYHEADER, headers.to_proxy.get());
  SetReceiver(curl, receiver);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, OnSocketOpened);
  curl_easy_setopt(curl, CURLOPT_SOCKOPTDATA, &handles.socket);

  Hop hop;
  const CURLcode outcome = Transfer(handles, ending);
  if (outcome != CURLE_OK) {
    hop.result.failure = FailureOf(outcome, receiver, ending);
  } else {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* location = nullptr;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    hop.completed = true;
    hop.result.status = static_cast<int>(status);
    hop.result.body = std::move(receiver.body);
    hop.result.headers = JoinLines(receiver.header_lines);
    if (location != nullptr) hop.location = location;
  }
  // The options point into this call's data; the live connection stays with
  // the driver.
  curl_easy_reset(curl);
  return hop;
}

bool IsHttps(const Text& url) {
  return CompareText(ToUpperCase(TextLeft(url, 8)), "HTTPS://") == 0;
}

struct Redirect {
  Text target;
  bool allowed;  // false: a scheme other than http and https
};

// A redirect with a Location is followed, except from https to http: the
// exchange would go on in clear text, and the redirecting response is the
// result instead.
std::optional<Redirect> RedirectOf(const Exchange& exchange, const Hop& hop) {
  if (!IsFollowedRedirect(hop.result.status) || hop.location.empty()) return std::nullopt;
  if (IsHttps(exchange.url) && IsPlainHttp(hop.location)) return std::nullopt;
  return Redirect{hop.location, IsHttps(hop.location) || IsPlainHttp(hop.location)};
}

}  // namespace

std::optional<std::int64_t> TimeoutMilliseconds(int timeout_seconds) {
  if (timeout_seconds == -1) return std::nullopt;
  return timeout_seconds >= 1 ? std::int64_t{timeout_seconds} * 1000 : kDefaultTimeoutMs;
}

ExchangeResult PerformExchange(CurlHandles& handles, const Exchange& exchange) {
  const ExchangeResult kFailed{.failure = ExchangeFailure::kOther};
  if (exchange.abort != nullptr && exchange.abort->load()) return kFailed;
  // A new driver closes the ended connection, so that libcurl neither sends
  // on it nor keeps it in place of the next one.
  if (IdleConnectionEnded(handles.idle_socket)) {
    handles.idle_socket = CURL_SOCKET_BAD;
    handles.driver = NewCurlDriver();
  }
  if (handles.easy == nullptr || handles.driver == nullptr) return kFailed;

  Ending ending{exchange.abort, std::nullopt};
  if (exchange.timeout_ms.has_value()) {
    ending.deadline =
        Clock::now() + kStallLimitsPerExchange * std::chrono::milliseconds(*exchange.timeout_ms);
  }
  Exchange hop = exchange;
  for (int redirects = 0;; ++redirects) {
    Hop reply = RunHop(handles, hop, ending);
    if (!reply.completed) return {.failure = reply.result.failure};
    const std::optional<Redirect> redirect =
        exchange.follow_redirects ? RedirectOf(hop, reply) : std::nullopt;
    if (!redirect.has_value()) return std::move(reply.result);
    if (!redirect->allowed || redirects == kMaxRedirects) return kFailed;
    hop = NextHop(exchange, hop, reply.result.status, redirect->target);
  }
}

}  // namespace vostrel
