#include "config/service_host.h"

#include <arpa/inet.h>

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "service/service.h"

namespace vostrel {

const char kBuildServiceHost[] = VOSTREL_SERVICE_HOST;

namespace {

constexpr std::size_t kMaxHostName = 253;
constexpr std::size_t kMaxLabel = 63;
constexpr char kFileKey[] = "service/service_host";

bool IsLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsLabel(std::string_view label) {
  return !label.empty() && label.size() <= kMaxLabel && IsLetterOrDigit(label.front()) &&
         IsLetterOrDigit(label.back()) && std::all_of(label.begin(), label.end(), [](char c) {
           return IsLetterOrDigit(c) || c == '-';
         });
}

bool IsAddress(int family, std::string_view text) {
  unsigned char address[16];
  return inet_pton(family, std::string(text).c_str(), address) == 1;
}

// The value as a message shows it: in quotes, control bytes escaped, so a
// stray newline or tab can be seen.
std::string Shown(std::string_view value) {
  std::string shown = "\"";
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') {
      shown += "\\n";
    } else if (c == '\t') {
      shown += "\\t";
    } else if (byte < 0x20 || byte == 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown + '"';
}

// A value that one source gives, with that source's name for messages.
struct Given {
  std::string value;
  std::string source;
};

// The file's service_host; nothing when the file or the key is missing.
std::variant<std::optional<Given>, HostRefusal> ReadConfigFile(const std::filesystem::path& path) {
  const std::string shown_path = path.string();
  QSettings settings(QString::fromStdString(shown_path), QSettings::IniFormat);
  // QSettings parses a section when it is first read; reading every key
  // finds a fault in any of them.
  settings.allKeys();
  switch (settings.status()) {
    case QSettings::NoError:
      break;
    case QSettings::AccessError:
      return HostRefusal{"configuration file " + shown_path + " cannot be read"};
    case QSettings::FormatError:
      return HostRefusal{"configuration file " + shown_path + " is not a valid INI file"};
  }
  const QVariant value = settings.value(kFileKey);
  if (!value.isValid()) return std::nullopt;
  // An unquoted comma makes a list of the value: show it as it was written.
  const QString text = value.typeId() == QMetaType::QStringList
                           ? value.toStringList().join(QLatin1Char(','))
                           : value.toString();
  return Given{text.toStdString(), "service_host in [service] of " + shown_path};
}

std::variant<std::optional<Given>, HostRefusal> FirstGiven(const HostSources& sources) {
  if (sources.option) return Given{*sources.option, "--service-host"};
  if (sources.environment) return Given{*sources.environment, kServiceHostVariable};
  if (sources.config_file) return ReadConfigFile(*sources.config_file);
  return std::nullopt;
}

}  // namespace

bool IsServiceHost(std::string_view host) {
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
    return IsAddress(AF_INET6, host.substr(1, host.size() - 2));
  }
  if (host.empty() || host.size() > kMaxHostName) return false;
  const std::string_view last = host.substr(host.rfind('.') + 1);
  // A name ending in digits is read as an address by the resolver ("1.2.3"
  // is 1.2.0.3): it must be a whole dotted quad.
  if (IsDigits(last)) return IsAddress(AF_INET, host);
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    if (!IsLabel(host.substr(start, dot - start))) return false;
    start = dot + 1;
  }
  return true;
}

HostSources ProcessHostSources(std::optional<std::string> option) {
  HostSources sources;
  sources.option = std::move(option);
  if (const char* value = std::getenv(kServiceHostVariable)) sources.environment = value;
  std::filesystem::path config_home;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    config_home = xdg;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    config_home = std::filesystem::path(home) / ".config";
  }
  if (!config_home.empty()) sources.config_file = config_home / "vostrel" / "vostrel.conf";
  return sources;
}

std::variant<Text, HostRefusal> ResolveServiceEndpoint(const HostSources& sources) {
  auto first = FirstGiven(sources);
  if (auto* refusal = std::get_if<HostRefusal>(&first)) return std::move(*refusal);
  const auto& given = std::get<std::optional<Given>>(first);
  if (!given) return ServiceEndpoint(sources.build_default);
  if (!IsServiceHost(given->value)) {
    return HostRefusal{
        "service host " + Shown(given->value) + " from " + given->source +
        " is not a host name, an IPv4 address or an IPv6 address in brackets (scheme, port " +
        std::to_string(kServicePort) + " and path are fixed)"};
  }
  return ServiceEndpoint(given->value);
}

}  // namespace vostrel
