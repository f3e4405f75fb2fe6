// URLs as they go out and as they are shown: escaping, and the parts that a
// Referer line or a message leaves out, read with libcurl's own URL parser so
// that a URL is read here as the transfer reads it.
#pragma once

#include <string_view>

#include "textutil/text.h"

namespace vostrel {

// The URL as a browser sends it: its code page 936 text in UTF-8, then each
// space, control byte (DEL too) and byte of 0x80 or above as %XX. Everything else,
// existing escapes among it, stays.
Text EscapeUrl(const Text& url);

// The same for a URL already in UTF-8, such as one from the command line.
Text EscapeUtf8Url(std::string_view utf8);

// Shown in place of a URL that libcurl cannot read (no request goes to it).
inline constexpr char kUnreadableUrl[] = "(a URL that cannot be read)";

// For messages: the URL escaped and as libcurl writes it back (scheme in
// lower case, "/" for an empty path, a scheme guessed for a URL without one),
// without its user name, password and login options.
Text UrlForMessages(const Text& url);

// For messages: the host of a URL and its port, the scheme's default when it
// names none ("127.0.0.9:9092", "[::1]:80"); kUnreadableUrl when libcurl cannot
// read the URL.
Text HostForMessages(const Text& url);

// The default Referer value for an escaped URL: as libcurl writes it back,
// without user name, password, login options and fragment; empty when libcurl
// cannot read the URL.
Text RefererOf(const Text& escaped_url);

// The Referer that crosses to another origin: "scheme://host[:port]/" of an
// escaped URL, the port only when it is not the scheme's default; empty when
// libcurl cannot read the URL.
Text OriginRefererOf(const Text& escaped_url);

// Scheme, host and port agree (a port left out standing for the scheme's
// default); false when either URL cannot be read.
bool SameOrigin(const Text& escaped_url, const Text& other_escaped_url);

}  // namespace vostrel
