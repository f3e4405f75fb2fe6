// The host of the number service, chosen when a program starts, so that one
// installed build serves every user. Scheme, port and path stay fixed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "textutil/text.h"

namespace vostrel {

inline constexpr char kServiceHostVariable[] = "VOSTREL_SERVICE_HOST";

// The host that the build asks when no setting is given.
extern const char kBuildServiceHost[];

// Where a host may be given, first one given wins.
struct HostSources {
  std::optional<std::string> option = {};                 // vostrel-scan --service-host
  std::optional<std::string> environment = {};            // VOSTREL_SERVICE_HOST
  std::optional<std::filesystem::path> config_file = {};  // a missing file gives nothing
  std::string build_default = kBuildServiceHost;
};

// This process's sources: its environment, and vostrel/vostrel.conf under
// $XDG_CONFIG_HOME, or under ~/.config when that is unset, empty or relative.
HostSources ProcessHostSources(std::optional<std::string> option = std::nullopt);

// Why a setting is refused, naming the value and where it came from.
struct HostRefusal {
  std::string message;
};

// The service endpoint at the first host given, checked before any request
// goes out. A configuration file that cannot be read or parsed is refused
// like a bad value; a missing one gives nothing.
std::variant<Text, HostRefusal> ResolveServiceEndpoint(const HostSources& sources);

// A host name (letters, digits and hyphens in dot-separated labels, up to
// 253 characters), an IPv4 address in dotted decimal, or an IPv6 address in
// brackets. A name that the resolver would read as a number in another form
// ("0x7f000001", "127.1", "0177.0.0.1"), or that ends in a label of digits,
// is none of these.
bool IsServiceHost(std::string_view host);

}  // namespace vostrel
