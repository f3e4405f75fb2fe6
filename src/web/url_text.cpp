/*
 * Escapes URLs and rebuilds them with libcurl's URL parser for messages, Referer values and origin
 * checks. Each public function parses afresh through Parse, whose handle is released by
 * curl_url_cleanup. Clear blanks the parts to leave out, and Get reads a part back as a copy and
 * frees libcurl's string. When libcurl refuses a URL, the result is kUnreadableUrl, empty text or
 * false.
 */
#include "web/url_text.h"

#include <curl/curl.h>

#include <memory>

#include "textutil/codepage.h"

namespace vostrel {
namespace {

struct CurlUrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using ParsedUrl = std::unique_ptr<CURLU, CurlUrlDeleter>;

// As the transfer reads CURLOPT_URL: a URL without a scheme is guessed to be
// http (or the scheme its host name suggests), and any scheme parses, so that
// it is refused by the transfer and not here. Null when libcurl cannot read it.
ParsedUrl Parse(const Text& url) {
  ParsedUrl parsed(curl_url());
  if (parsed == nullptr ||
      curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(),
                   CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    return nullptr;
  }
  return parsed;
}

// A null value makes curl_url_set remove the part.
void Clear(CURLU* url, CURLUPart part) { curl_url_set(url, part, nullptr, 0); }

// Leaves out the user name, the password and the login options.
void ClearUserinfo(CURLU* url) {
  for (const CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
    Clear(url, part);
  }
}

Text Get(CURLU* url, CURLUPart part, unsigned int flags) {
  char* value = nullptr;
  // A part the URL lacks, such as a port nobody named, also lands here, so it comes back as empty
  // text.
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK) return {};
  Text text = value;
  curl_free(value);
  return text;
}

}  // namespace

Text EscapeUrl(const Text& url) { return EscapeUtf8Url(AnsiToUtf8(url)); }

Text EscapeUtf8Url(std::string_view utf8) {
  constexpr char kHex[] = "0123456789ABCDEF";
  Text escaped;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    // '%' falls inside the kept range, so existing escapes pass unchanged. Byte 0xE4 becomes
    // "%E4": the high nibble gives 'E' and the low nibble gives '4'.
    if (byte <= 0x20 || byte >= 0x7F) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0x0F];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

Text UrlForMessages(const Text& url) {
  const ParsedUrl parsed = Parse(EscapeUrl(url));
  if (parsed == nullptr) return kUnreadableUrl;
  ClearUserinfo(parsed.get());
  return Get(parsed.get(), CURLUPART_URL, 0);
}

Text HostForMessages(const Text& url) {
  const ParsedUrl parsed = Parse(EscapeUrl(url));
  if (parsed == nullptr) return kUnreadableUrl;
  return ConcatText(Get(parsed.get(), CURLUPART_HOST, 0), ":",
                    Get(parsed.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT));
}

Text RefererOf(const Text& escaped_url) {
  const ParsedUrl parsed = Parse(escaped_url);
  if (parsed == nullptr) return {};
  ClearUserinfo(parsed.get());
  Clear(parsed.get(), CURLUPART_FRAGMENT);
  return Get(parsed.get(), CURLUPART_URL, 0);
}

Text OriginRefererOf(const Text& escaped_url) {
  const ParsedUrl parsed = Parse(escaped_url);
  if (parsed == nullptr) return {};
  ClearUserinfo(parsed.get());
  Clear(parsed.get(), CURLUPART_QUERY);
  Clear(parsed.get(), CURLUPART_FRAGMENT);
  // Once the query and fragment are cleared, only the path remains to be replaced.
  // CURLU_NO_DEFAULT_PORT then drops ":443" from an https URL.
  if (curl_url_set(parsed.get(), CURLUPART_PATH, "/", 0) != CURLUE_OK) return {};
  return Get(parsed.get(), CURLUPART_URL, CURLU_NO_DEFAULT_PORT);
}

bool SameOrigin(const Text& escaped_url, const Text& other_escaped_url) {
  const ParsedUrl first = Parse(escaped_url);
  const ParsedUrl second = Parse(other_escaped_url);
  if (first == nullptr || second == nullptr) return false;
  for (const CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
    const Text one = Get(first.get(), part, CURLU_DEFAULT_PORT);
    if (one.empty() ||
        ToUpperCase(one) != ToUpperCase(Get(second.get(), part, CURLU_DEFAULT_PORT))) {
      return false;
    }
  }
  return true;
}

}  // namespace vostrel
