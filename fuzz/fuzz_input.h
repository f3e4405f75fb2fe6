// Reading one fuzzer input as option bytes followed by texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "textutil/text.h"

namespace vostrel::fuzz {

// Options come first, one byte each; the texts follow, separated by zero
// bytes, the one byte that no Text can hold. A used-up input reads as zero
// bytes and empty texts, so every input is a valid one.
class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t TakeByte() { return at_ < size_ ? data_[at_++] : 0; }

  bool TakeFlag() { return (TakeByte() & 1) != 0; }

  // A presence byte, then a signed byte whose two extremes stand for the
  // extremes of int, so that overflow at the edges is reachable. Both bytes
  // are always read, so that turning the option off moves nothing else.
  std::optional<int> TakeOptionalInt() {
    const bool given = TakeFlag();
    const auto value = static_cast<std::int8_t>(TakeByte());
    if (!given) return std::nullopt;
    if (value == std::numeric_limits<std::int8_t>::min()) return std::numeric_limits<int>::min();
    if (value == std::numeric_limits<std::int8_t>::max()) return std::numeric_limits<int>::max();
    return value;
  }

  // The bytes up to the next zero byte or the end of the input.
  Text TakeText() {
    const std::size_t begin = at_;
    while (at_ < size_ && data_[at_] != 0) ++at_;
    Text text(reinterpret_cast<const char*>(data_ + begin), at_ - begin);
    if (at_ < size_) ++at_;  // the separating zero byte
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// What a fuzz target checks on one input: each target defines it, and the one
// entry function (fuzz_entry.cpp) hands it every input.
void FuzzOneInput(FuzzInput& input);

}  // namespace vostrel::fuzz
