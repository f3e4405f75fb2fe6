#include "config/service_host.h"

#include <arpa/inet.h>

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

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

// A label that the resolver reads as a number: decimal, octal with a leading
// 0, or hexadecimal after 0x ("0xg" is not one).
bool IsNumberLabel(std::string_view label) {
  if (label.size() > 2 && label[0] == '0' && (label[1] == 'x' || label[1] == 'X')) {
    return std::all_of(label.begin() + 2, label.end(), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  }
  return IsDigits(label);
}

std::vector<std::string_view> Labels(std::string_view host) {
  std::vector<std::string_view> labels;
  for (std::size_t start = 0; start <= host.size();) {
    const std::size_t dot = std::min(host.find('.', start), host.size());
    labels.push_back(host.substr(start, dot - start));
    start = dot + 1;
  }
  return labels;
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
  if (IsAddress(AF_INET, host)) return true;
  // The resolver reads a name of number labels as an IPv4 address in one of
  // its older forms ("0x7f.1", "2130706433", "0177.0.0.1" are 127.0.0.1), and
  // a name ending in digits is taken for one: only the dotted quad above is.
  const std::vector<std::string_view> labels = Labels(host);
  if (IsDigits(labels.back()) || std::all_of(labels.begin(), labels.end(), IsNumberLabel)) {
    return false;
  }
  return std::all_of(labels.begin(), labels.end(), IsLabel);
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
