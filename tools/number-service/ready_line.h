// The line vostrel-number-service prints on its standard output once it
// accepts connections, "listening on HOST:PORT". The program writes it and
// the launcher of tests and benchmarks reads it through these two functions;
// scripts/run.sh and bench/cli_scan_bench.py read the same text.
#pragma once

#include <charconv>
#include <optional>
#include <string>
#include <string_view>

namespace vostrel::sim {

inline constexpr std::string_view kReadyPrefix = "listening on ";

// Where a ready line says the program listens.
struct ReadyAddress {
  std::string host;
  int port = 0;
};

// The ready line for `host` and `port`, without its line end.
inline std::string ReadyLine(std::string_view host, int port) {
  return std::string(kReadyPrefix).append(host).append(":").append(std::to_string(port));
}

// The address in a ready line given without its line end; nullopt for any
// other line.
inline std::optional<ReadyAddress> ParseReadyLine(std::string_view line) {
  if (!line.starts_with(kReadyPrefix)) return std::nullopt;
  line.remove_prefix(kReadyPrefix.size());
  const std::size_t colon = line.rfind(':');
  if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
  const std::string_view digits = line.substr(colon + 1);
  int port = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || port < 1 ||
      port > 65535) {
    return std::nullopt;
  }
  return ReadyAddress{std::string(line.substr(0, colon)), port};
}

}  // namespace vostrel::sim
