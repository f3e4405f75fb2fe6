// A small validating JSON walk that keeps the members the service needs.
#include "request_fields.h"

#include <charconv>
#include <cstdint>

namespace vostrel::sim {
namespace {

// Each object or array level adds one to the depth, and Value gives up once the depth passes this,
// which bounds the recursion on deeply nested input.
constexpr int kMaxDepth = 32;

// A recursive descent over one JSON text that validates all of it and fills `fields` from the
// wanted members as it goes. It only views `text`, so the caller's buffer must outlive it.
class FieldScanner {
 public:
  explicit FieldScanner(std::string_view text) : text_(text) {}

  // The whole text must be one value with only whitespace around it; "{}x" fails at the final
  // check.
  bool Scan() {
    SkipSpace();
    if (!Value(nullptr, 0)) return false;
    SkipSpace();
    return pos_ == text_.size();
  }

  // Only meaningful after Scan has returned true.
  RequestFields fields;

 private:
  // `slot` is non-null only for the value of a wanted key. It is filled only while still empty, so
  // the first occurrence wins even when it is nested: {"x":{"pageindex":1},"pageindex":2} gives
  // "1". An object or array as a wanted value stores nothing itself, but its own members may still
  // match.
  bool Value(std::optional<std::string>* slot, int depth) {
    if (depth > kMaxDepth || pos_ >= text_.size()) return false;
    const char c = text_[pos_];
    if (c == '{') return Object(depth + 1);
    if (c == '[') return Array(depth + 1);
    std::string scalar;
    bool ok = false;
    if (c == '"') {
      ok = String(scalar);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ok = Number(scalar);
    } else {
      // true, false and null are validated but never stored, even under a wanted key.
      return Literal("true") || Literal("false") || Literal("null");
    }
    if (ok && slot != nullptr && !slot->has_value()) *slot = std::move(scalar);
    return ok;
  }

  bool Object(int depth) {
    ++pos_;
    SkipSpace();
    // An empty object passes. A trailing comma, as in {"a":1,}, fails because String then expects
    // a quote.
    if (Take('}')) return true;
    do {
      SkipSpace();
      std::string key;
      if (!String(key)) return false;
      SkipSpace();
      if (!Take(':')) return false;
      SkipSpace();
      if (!Value(SlotFor(key), depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take('}');
  }

  bool Array(int depth) {
    ++pos_;
    SkipSpace();
    if (Take(']')) return true;
    do {
      SkipSpace();
      if (!Value(nullptr, depth)) return false;
      SkipSpace();
    } while (Take(','));
    return Take(']');
  }

  std::optional<std::string>* SlotFor(const std::string& key) {
    if (key == "functionCode") return &fields.function_code;
    if (key == "provincecode") return &fields.province_code;
    if (key == "areacode") return &fields.area_code;
    if (key == "pageindex") return &fields.page_index;
    return nullptr;
  }

  bool String(std::string& out) {
    if (!Take('"')) return false;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Raw control bytes are refused inside a string, while bytes of 0x80 and above are copied
      // without any UTF-8 check.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
      } else if (!Escape(out)) {
        return false;
      }
    }
    return false;
  }

  bool Escape(std::string& out) {
    if (pos_ >= text_.size()) return false;
    const char c = text_[pos_++];
    // The escape letter at kFrom[i] stands for the byte at kTo[i].
    static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
    if (auto at = kFrom.find(c); at != std::string_view::npos) {
      out += kTo[at];
      return true;
    }
    std::uint32_t unit = 0;
    if (c != 'u' || !Hex4(unit)) return false;
    if (unit >= 0xD800 && unit < 0xDC00 && text_.substr(pos_, 2) == "\\u") {
      std::uint32_t low = 0;
      pos_ += 2;
      if (!Hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
      unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
    }
    AppendUtf8(out, unit);
    return true;
  }

  bool Hex4(std::uint32_t& unit) {
    if (pos_ + 4 > text_.size()) return false;
    // Base 16 accepts both letter cases, and all four characters must be consumed, so a non-hex
    // character among them fails.
    auto [end, err] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, unit, 16);
    if (err != std::errc() || end != text_.data() + pos_ + 4) return false;
    pos_ += 4;
    return true;
  }

  // Encodes one code point in 1 to 4 UTF-8 bytes by its range; 0xE9 becomes C3 A9.
  static void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += {static_cast<char>(0xC0 | cp >> 6), static_cast<char>(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
      out += {static_cast<char>(0xE0 | cp >> 12), static_cast<char>(0x80 | (cp >> 6 & 0x3F)),
              static_cast<char>(0x80 | (cp & 0x3F))};
    } else {
      out += {static_cast<char>(0xF0 | cp >> 18), static_cast<char>(0x80 | (cp >> 12 & 0x3F)),
              static_cast<char>(0x80 | (cp >> 6 & 0x3F)), static_cast<char>(0x80 | (cp & 0x3F))};
    }
  }

  // -?(0|[1-9]\d*)(\.\d+)?([eE][+-]?\d+)?
  bool Number(std::string& out) {
    // The literal's text is kept unchanged, so "1.0" and "1e0" stay distinct. For "01" the scan
    // stops after the 0, and the caller then fails on the stray 1.
    const std::size_t start = pos_;
    Take('-');
    if (!Take('0') && !Digits()) return false;
    if (Take('.') && !Digits()) return false;
    if (Take('e') || Take('E')) {
      if (!Take('+')) Take('-');
      if (!Digits()) return false;
    }
    out = text_.substr(start, pos_ - start);
    return true;
  }

  bool Digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
    return pos_ > start;
  }

  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool Take(char c) {
    if (pos_ >= text_.size() || text_[pos_] != c) return false;
    ++pos_;
    return true;
  }

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Fields are returned only when the whole body validated.
std::optional<RequestFields> ParseRequestFields(std::string_view body) {
  FieldScanner scanner(body);
  if (!scanner.Scan()) return std::nullopt;
  return scanner.fields;
}

// The whole string must be an int, so "", " 1", "+1" and "1.0" fail, "-3" gives -3, and a value
// out of int range fails through the error check.
std::optional<int> PageNumber(const std::string& page_index) {
  int page = 0;
  const char* end = page_index.data() + page_index.size();
  auto [stop, err] = std::from_chars(page_index.data(), end, page);
  if (err != std::errc() || stop != end) return std::nullopt;
  return page;
}

}  // namespace vostrel::sim
