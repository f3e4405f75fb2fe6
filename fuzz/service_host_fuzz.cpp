// IsServiceHost against the host rule written as regular expressions, and
// the property that matters for safety: a host that it takes and that
// inet_aton reads as an address is that address in canonical dotted decimal,
// so a name never reaches an address that it does not spell out.
#include <arpa/inet.h>

#include <regex>
#include <string>

#include "config/service_host.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace vostrel::fuzz {
namespace {

constexpr std::size_t kMaxName = 253;

const std::regex& DottedQuad() {
  static const std::regex pattern(
      R"(((25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)\.){3}(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d))");
  return pattern;
}

// Labels that are all numbers (decimal, octal, hex after 0x), or a last
// label of digits.
const std::regex& NumberName() {
  static const std::regex pattern(
      R"(((\d+|0[xX][0-9a-fA-F]+)\.)*(\d+|0[xX][0-9a-fA-F]+)|([\s\S]*\.)?\d+)");
  return pattern;
}

const std::regex& HostName() {
  static const std::regex pattern(
      R"([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*)");
  return pattern;
}

bool ReferenceIsServiceHost(const std::string& host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    in6_addr address{};
    return inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &address) == 1;
  }
  if (host.size() > kMaxName) return false;
  if (std::regex_match(host, DottedQuad())) return true;
  if (std::regex_match(host, NumberName())) return false;
  return std::regex_match(host, HostName());
}

}  // namespace

void FuzzOneInput(FuzzInput& input) {
  const std::string host = input.TakeText();
  const bool taken = IsServiceHost(host);
  VOSTREL_FUZZ_CHECK(taken == ReferenceIsServiceHost(host));

  in_addr read{};
  if (!taken || inet_aton(host.c_str(), &read) == 0) return;
  in_addr strict{};
  VOSTREL_FUZZ_CHECK(inet_pton(AF_INET, host.c_str(), &strict) == 1);
  VOSTREL_FUZZ_CHECK(strict.s_addr == read.s_addr);
  char shown[INET_ADDRSTRLEN];
  VOSTREL_FUZZ_CHECK(inet_ntop(AF_INET, &read, shown, sizeof shown) != nullptr);
  VOSTREL_FUZZ_CHECK(host == shown);
}

}  // namespace vostrel::fuzz
