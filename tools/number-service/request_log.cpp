/*
 * Splits the raw bytes of a request into method, target, headers and body, and writes them as one
 * JSON line per request with a UTC timestamp, the connection number and the fault name.
 * SplitRawRequest does no validation, so a malformed request is still logged as far as it goes.
 * LogLine passes every text field through JsonEscape. RequestLog holds one append-mode file
 * guarded by a mutex, and Write builds the line before taking the lock, so only the write and the
 * flush are serialized.
 */
#include "request_log.h"

#include <ctime>

namespace vostrel::sim {
namespace {

// One line of the head without its line end; advances `pos` past it.
std::string_view NextLine(std::string_view head, std::size_t& pos) {
  // Without a '\n' the line runs to the end, and pos becomes size + 1, which ends the caller's
  // loop.
  std::size_t end = head.find('\n', pos);
  if (end == std::string_view::npos) end = head.size();
  std::string_view line = head.substr(pos, end - pos);
  pos = end + 1;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Seconds and milliseconds come from the same duration; 1500 ms after the epoch gives
// "1970-01-01T00:00:01.500Z".
std::string Timestamp(std::chrono::system_clock::time_point when) {
  const auto since_epoch = when.time_since_epoch();
  const std::time_t seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                static_cast<int>(millis));
  return text;
}

std::string Quoted(std::string_view bytes) { return '"' + JsonEscape(bytes) + '"'; }

}  // namespace

RawRequest SplitRawRequest(std::string_view received) {
  RawRequest request;
  // The head ends at the first blank line; without one, every byte is head and the body is empty.
  std::size_t head_end = received.find("\r\n\r\n");
  std::size_t body_start = received.size();
  if (head_end == std::string_view::npos) {
    head_end = received.size();
  } else {
    body_start = head_end + 4;
  }
  const std::string_view head = received.substr(0, head_end);
  request.body = received.substr(body_start);

  std::size_t pos = 0;
  const std::string_view request_line = NextLine(head, pos);
  // With no space, the whole line is the method and the target stays empty.
  const std::size_t first_space = request_line.find(' ');
  request.method = request_line.substr(0, first_space);
  if (first_space != std::string_view::npos) {
    const std::string_view rest = request_line.substr(first_space + 1);
    // The target runs to the next space, so the HTTP version is dropped.
    request.target = rest.substr(0, rest.find(' '));
  }
  while (pos < head.size()) {
    const std::string_view line = NextLine(head, pos);
    // A line without a colon gives the whole trimmed line as the name and an empty value; repeated
    // headers are all kept in order.
    const std::size_t colon = line.find(':');
    request.headers.emplace_back(Trim(line.substr(0, colon)), colon == std::string_view::npos
                                                                  ? ""
                                                                  : Trim(line.substr(colon + 1)));
  }
  return request;
}

std::string JsonEscape(std::string_view bytes) {
  std::string escaped;
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      escaped += {'\\', c};
    } else if (byte < 0x20 || byte == 0x7F) {
      char unit[8];
      std::snprintf(unit, sizeof unit, "\\u%04x", byte);
      escaped += unit;
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string LogLine(const RawRequest& request, std::string_view fault, std::uint64_t connection,
                    std::chrono::system_clock::time_point when) {
  std::string line = "{\"time\":" + Quoted(Timestamp(when)) +
                     ",\"connection\":" + std::to_string(connection) +
                     ",\"method\":" + Quoted(request.method) +
                     ",\"path\":" + Quoted(request.target) + ",\"headers\":[";
  // Headers are an array of pairs rather than an object, so order and duplicates survive.
  for (std::size_t i = 0; i < request.headers.size(); ++i) {
    if (i > 0) line += ',';
    line += '[' + Quoted(request.headers[i].first) + ',' + Quoted(request.headers[i].second) + ']';
  }
  return line + "],\"body\":" + Quoted(request.body) + ",\"fault\":" + Quoted(fault) + '}';
}

RequestLog::~RequestLog() {
  if (file_ != nullptr) std::fclose(file_);
}

bool RequestLog::Open(const std::string& path) {
  // Append mode keeps the lines from earlier runs.
  file_ = std::fopen(path.c_str(), "a");
  return file_ != nullptr;
}

void RequestLog::Write(const RawRequest& request, std::string_view fault,
                       std::uint64_t connection) {
  const std::string line =
      LogLine(request, fault, connection, std::chrono::system_clock::now()) + '\n';
  std::lock_guard lock(mutex_);
  // Before a successful Open, lines are dropped without an error.
  if (file_ == nullptr) return;
  std::fwrite(line.data(), 1, line.size(), file_);
  // Flushing each line lets a reader follow the log while the service runs.
  std::fflush(file_);
}

}  // namespace vostrel::sim
