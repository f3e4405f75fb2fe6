// URLs as messages and Referer lines show them, read by libcurl's parser: no
// user name, password or login options, ever; no fragment in a Referer; only
// the origin in a Referer that crosses origins.
#include "web/url_text.h"

#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"

namespace vostrel {
namespace {

struct UrlCase {
  const char* name;
  friend void PrintTo(const UrlCase& c, std::ostream* os) { *os << c.name; }
  Text url;
  Text for_messages;
  Text referer;
  Text origin;
};

class UrlTextTest : public testing::TestWithParam<UrlCase> {};

TEST_P(UrlTextTest, LeavesOutCredentials) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(UrlForMessages(c.url), c.for_messages);
  EXPECT_EQ(RefererOf(EscapeUrl(c.url)), c.referer);
  EXPECT_EQ(OriginRefererOf(EscapeUrl(c.url)), c.origin);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UrlTextTest,
    testing::Values(UrlCase{.name = "Plain",
                            .url = "http://127.0.0.1:9092/wapclient/a.do?x=1",
                            .for_messages = "http://127.0.0.1:9092/wapclient/a.do?x=1",
                            .referer = "http://127.0.0.1:9092/wapclient/a.do?x=1",
                            .origin = "http://127.0.0.1:9092/"},
                    UrlCase{.name = "UserPasswordAndFragment",
                            .url = "http://user:secret@127.0.0.1:81/p?q=1#part",
                            .for_messages = "http://127.0.0.1:81/p?q=1#part",
                            .referer = "http://127.0.0.1:81/p?q=1",
                            .origin = "http://127.0.0.1:81/"},
                    UrlCase{.name = "UserAlone",
                            .url = "https://user@127.0.0.1/p",
                            .for_messages = "https://127.0.0.1/p",
                            .referer = "https://127.0.0.1/p",
                            .origin = "https://127.0.0.1/"},
                    UrlCase{.name = "PasswordAloneAndLoginOptions",
                            .url = "http://:secret;auth=x@127.0.0.1/p",
                            .for_messages = "http://127.0.0.1/p",
                            .referer = "http://127.0.0.1/p",
                            .origin = "http://127.0.0.1/"},
                    UrlCase{.name = "EscapedAtInPassword",
                            .url = "http://user:p%40ss@127.0.0.1/p",
                            .for_messages = "http://127.0.0.1/p",
                            .referer = "http://127.0.0.1/p",
                            .origin = "http://127.0.0.1/"},
                    // A credential-looking query is no userinfo and stays.
                    UrlCase{.name = "AtInQuery",
                            .url = "http://127.0.0.1/p?next=http://u:p@x/",
                            .for_messages = "http://127.0.0.1/p?next=http://u:p@x/",
                            .referer = "http://127.0.0.1/p?next=http://u:p@x/",
                            .origin = "http://127.0.0.1/"},
                    UrlCase{.name = "DefaultPortLeftOutOfOrigin",
                            .url = "https://127.0.0.1:443/p",
                            .for_messages = "https://127.0.0.1:443/p",
                            .referer = "https://127.0.0.1:443/p",
                            .origin = "https://127.0.0.1/"},
                    UrlCase{.name = "OtherSchemesDefaultPortKept",
                            .url = "https://127.0.0.1:80/p",
                            .for_messages = "https://127.0.0.1:80/p",
                            .referer = "https://127.0.0.1:80/p",
                            .origin = "https://127.0.0.1:80/"},
                    // libcurl writes a URL back as it sends it.
                    UrlCase{.name = "WrittenBackAsLibcurlSendsIt",
                            .url = "HTTP://u:p@127.0.0.1:9092",
                            .for_messages = "http://127.0.0.1:9092/",
                            .referer = "http://127.0.0.1:9092/",
                            .origin = "http://127.0.0.1:9092/"},
                    UrlCase{.name = "SchemeGuessed",
                            .url = "u:p@127.0.0.1:81/p",
                            .for_messages = "http://127.0.0.1:81/p",
                            .referer = "http://127.0.0.1:81/p",
                            .origin = "http://127.0.0.1:81/"},
                    UrlCase{.name = "Ipv6",
                            .url = "http://u:p@[::1]:81/p#f",
                            .for_messages = "http://[::1]:81/p#f",
                            .referer = "http://[::1]:81/p",
                            .origin = "http://[::1]:81/"},
                    UrlCase{.name = "SpaceAndControlBytesEscaped",
                            .url = "http://u:p@127.0.0.1/a b\r\nX: 1#f\tg",
                            .for_messages = "http://127.0.0.1/a%20b%0D%0AX:%201#f%09g",
                            .referer = "http://127.0.0.1/a%20b%0D%0AX:%201",
                            .origin = "http://127.0.0.1/"},
                    UrlCase{.name = "Unreadable",
                            .url = "http://u:p@127.0.0.1:99999/p",
                            .for_messages = kUnreadableUrl,
                            .referer = "",
                            .origin = ""}),
    test::CaseName());

struct OriginCase {
  const char* name;
  friend void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.name; }
  Text first;
  Text second;
  bool same;
};

class SameOriginTest : public testing::TestWithParam<OriginCase> {};

TEST_P(SameOriginTest, ComparesSchemeHostAndPort) {
  const OriginCase& c = GetParam();
  EXPECT_EQ(SameOrigin(c.first, c.second), c.same);
  EXPECT_EQ(SameOrigin(c.second, c.first), c.same);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SameOriginTest,
    testing::Values(
        OriginCase{"OtherPathAndUser", "http://127.0.0.1:81/a", "http://u@127.0.0.1:81/b?c", true},
        OriginCase{"DefaultPortWrittenOut", "http://127.0.0.1/a", "http://127.0.0.1:80/b", true},
        OriginCase{"CaseOfSchemeAndHost", "http://LOCALHOST.test/a", "HTTP://localhost.test/",
                   true},
        OriginCase{"OtherPort", "http://127.0.0.1:81/a", "http://127.0.0.1:82/a", false},
        OriginCase{"OtherScheme", "http://127.0.0.1/a", "https://127.0.0.1/a", false},
        OriginCase{"OtherHost", "http://127.0.0.1/a", "http://127.0.0.2/a", false},
        OriginCase{"Unreadable", "http://127.0.0.1:99999/a", "http://127.0.0.1:99999/a", false}),
    test::CaseName());

}  // namespace
}  // namespace vostrel
