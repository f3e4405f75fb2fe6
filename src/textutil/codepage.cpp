#include "textutil/codepage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <utility>

namespace vostrel {
namespace {

constexpr std::uint16_t kReplacementChar = 0xFFFD;  // for malformed input
constexpr char kUnmappableChar = '?';               // for what a code page lacks

const char* IconvName(std::int32_t code_page) {
  switch (code_page) {
    case kCodePageUtf8:
      return "UTF-8";
    case kCodePageAnsi:
    case kCodePage936:
      return "CP936";
    default:
      return nullptr;
  }
}

// iconv descriptors are costly to open and not shareable between threads:
// each thread keeps one per direction and resets it before every use.
iconv_t Converter(const char* to, const char* from) {
  struct Cache {
    std::map<std::pair<const char*, const char*>, iconv_t> open;
    ~Cache() {
      for (auto& entry : open) iconv_close(entry.second);
    }
  };
  thread_local Cache cache;
  auto [it, inserted] = cache.open.try_emplace({to, from}, iconv_t(-1));
  if (inserted) it->second = iconv_open(to, from);
  if (it->second != iconv_t(-1)) iconv(it->second, nullptr, nullptr, nullptr, nullptr);
  return it->second;
}

// Converts `in` completely. Where iconv meets input it cannot convert,
// `skip_length(at, left)` bytes of input are passed over and `substitute` is
// written instead.
template <typename SkipLength, typename Substitute>
std::string Convert(iconv_t cd, const char* in, std::size_t in_left, SkipLength skip_length,
                    Substitute substitute) {
  std::string out;
  if (cd == iconv_t(-1)) return out;
  std::array<char, 4096> buffer;
  char* src = const_cast<char*>(in);
  while (in_left > 0) {
    char* dst = buffer.data();
    std::size_t out_left = buffer.size();
    const std::size_t result = iconv(cd, &src, &in_left, &dst, &out_left);
    out.append(buffer.data(), static_cast<std::size_t>(dst - buffer.data()));
    if (result != static_cast<std::size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL: an unconvertible or truncated sequence.
    const std::size_t step = std::min(skip_length(src, in_left), in_left);
    src += step;
    in_left -= step;
    substitute(out);
  }
  return out;
}

// Malformed multi-byte input is replaced byte by byte.
std::size_t OneByte(const char*, std::size_t) { return 1; }

// A character that a code page lacks may be a surrogate pair: both of its
// units are passed over, so that it still becomes a single substitute.
std::size_t Utf16CharLength(const char* at, std::size_t left) {
  const auto unit = [at](std::size_t i) {
    return static_cast<unsigned>(static_cast<unsigned char>(at[i])) |
           static_cast<unsigned>(static_cast<unsigned char>(at[i + 1])) << 8;
  };
  const bool pair = left >= 4 && (unit(0) & 0xFC00) == 0xD800 && (unit(2) & 0xFC00) == 0xDC00;
  return pair ? 4 : 2;
}

// Bytes 0x01 to 0x7F are the same characters in code page 936 and in UTF-8;
// a zero byte ends a text in either direction.
bool IsPlainAscii(const Text& text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte != 0 && byte < 0x80;
  });
}

}  // namespace

Bytes TextToUtf16(const Text& text, std::optional<std::int32_t> code_page) {
  const char* from = IconvName(code_page.value_or(kCodePageUtf8));
  std::string units;
  if (from != nullptr) {
    units = Convert(Converter("UTF-16LE", from), text.data(), text.size(), OneByte,
                    [](std::string& out) {
                      out += static_cast<char>(kReplacementChar & 0xFF);
                      out += static_cast<char>(kReplacementChar >> 8);
                    });
  }
  Bytes result(units.begin(), units.end());
  result.push_back(0);  // the terminating zero unit
  result.push_back(0);
  return result;
}

Text Utf16ToText(const Bytes& units, std::optional<std::int32_t> code_page) {
  const char* to = IconvName(code_page.value_or(kCodePageAnsi));
  if (to == nullptr) return {};
  std::size_t length = 0;  // bytes before the first zero unit
  while (length + 1 < units.size() && (units[length] != 0 || units[length + 1] != 0)) length += 2;
  return Convert(Converter(to, "UTF-16LE"), reinterpret_cast<const char*>(units.data()), length,
                 Utf16CharLength, [](std::string& out) { out += kUnmappableChar; });
}

Text Utf8ToAnsi(const Text& text) {
  if (IsPlainAscii(text)) return text;
  return Utf16ToText(TextToUtf16(text, std::nullopt), kCodePage936);
}

Text AnsiToUtf8(const Text& text) {
  if (IsPlainAscii(text)) return text;
  return Utf16ToText(TextToUtf16(text, kCodePage936), kCodePageUtf8);
}

const Text& QuotePlaceholder() {
  static const Text placeholder = Utf8ToAnsi("#引号");
  return placeholder;
}

}  // namespace vostrel
