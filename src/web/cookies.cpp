/*
 * Handles cookies as raw header text. CollectSetCookies gathers the name=value part of each
 * Set-Cookie line, and MergeCookies lays those returned items over the ones sent; the marker, name
 * and list helpers below serve both. Items are joined by "; " and CutEnd removes the final
 * separator. MergeCookies first removes all spaces and then splits on ";".
 */
#include "web/cookies.h"

#include "textutil/codepage.h"

namespace vostrel {
namespace {

constexpr char kItemSeparator[] = "; ";

// A response that deletes a cookie sets it to this value.
constexpr char kDeletedSuffix[] = "=deleted";

// The text without its last `n` bytes.
Text CutEnd(const Text& text, int n) { return TextLeft(text, TextLength(text) - n); }

}  // namespace

Text NormalizeSetCookieNames(const Text& response_headers) {
  // Replacing case-insensitively rewrites any spelling such as "set-cookie" to "Set-Cookie", which
  // the exact-case searches of CollectSetCookies need.
  return ReplaceSubtext(response_headers, "Set-Cookie", Text{"Set-Cookie"}, std::nullopt,
                        std::nullopt, /*case_sensitive=*/false);
}

Text CollectSetCookies(const Text& response_headers) {
  Text result;
  for (const Text& line : SplitText(response_headers, kCrLf, std::nullopt)) {
    if (FindText(line, "Set-Cookie", std::nullopt, false) == -1) continue;
    // For example, "Set-Cookie: a=1; Path=/" gives "a=1", while a line with no ";" keeps
    // everything after "Set-Cookie:".
    const Text item = FindText(line, ";", std::nullopt, false) != -1
                          ? TextBetween(line, "Set-Cookie:", ";")
                          : ReplaceSubtext(line, "Set-Cookie:", Text{}, std::nullopt, std::nullopt,
                                           /*case_sensitive=*/false);
    // Even an empty item is kept: its place in the string shows a line that
    // held no usable cookie.
    result += ConcatText(TrimBothEnds(item), kItemSeparator);
  }
  // With no Set-Cookie line the result is empty, and CutEnd of it stays empty.
  return CutEnd(result, TextLength(kItemSeparator));
}

// Both arguments are changed in place: spaces are removed from each, and sent ends as the merged
// list, which is also returned.
Text MergeCookies(Text& sent, Text& returned) {
  sent = RemoveAllSpaces(sent);
  returned = RemoveAllSpaces(returned);
  const TextArray sent_items = SplitText(sent, ";", std::nullopt);
  TextArray items = SplitText(returned, ";", std::nullopt);
  // Checking against the growing list keeps only the first of several sent
  // items with one name.
  for (const Text& item : sent_items) {
    if (!HasCookieName(items, CookieName(item))) items.push_back(item);
  }

  sent.clear();
  for (const Text& item : items) {
    // An item ending in "=deleted" is left out of the merged list.
    if (CompareText(TextRight(item, TextLength(kDeletedSuffix)), kDeletedSuffix) != 0) {
      sent += ConcatText(item, kItemSeparator);
    }
  }
  // For example, sent "a=1; b=2" and returned "a=3" give "a=3; b=2".
  sent = RemoveDuplicateItems(CutEnd(sent, TextLength(kItemSeparator)), kItemSeparator);
  return sent;
}

Text TextBetween(const Text& text, const Text& start_marker, const Text& end_marker,
                 std::optional<int> start, std::optional<bool> ignore_case) {
  // The placeholder in either marker stands for a double quote before the search.
  const Text opening = ReplaceSubtext(start_marker, QuotePlaceholder(), Text{"\""}, std::nullopt,
                                      std::nullopt, /*case_sensitive=*/true);
  const Text closing = ReplaceSubtext(end_marker, QuotePlaceholder(), Text{"\""}, std::nullopt,
                                      std::nullopt, /*case_sensitive=*/true);
  const bool fold = ignore_case.value_or(false);
  const int found = FindText(text, opening, start, fold);
  if (found == -1) return {};
  const int begin = found + TextLength(opening);
  // The end marker is sought right after the start marker: "x=[ab]" between "[" and "]" gives
  // "ab", and a missing marker gives the empty text.
  const int end = FindText(text, closing, begin, fold);
  if (end == -1) return {};
  return TextMid(text, begin, end - begin);
}

Text CookieName(const Text& item) {
  const int equals = FindText(item, "=", std::nullopt, false);
  // The name is the text before the first "=", trimmed; an item without "=" is its own name.
  return TrimBothEnds(equals == -1 ? item : TextLeft(item, equals - 1));
}

bool HasCookieName(const TextArray& items, const Text& name) {
  for (const Text& item : items) {
    if (CompareText(CookieName(item), name) == 0) return true;
  }
  return false;
}

Text RemoveDuplicateItems(const Text& text, const Text& separator) {
  TextArray taken;
  Text result;
  for (const Text& piece : SplitText(text, separator, std::nullopt)) {
    // Only exact byte matches count as repeats, and the first occurrence keeps its place.
    if (FindItem(taken, piece) != -1) continue;
    taken.push_back(piece);
    result += ConcatText(piece, separator);
  }
  return CutEnd(result, TextLength(separator));
}

int FindItem(const TextArray& items, const Text& text) {
  for (std::size_t at = 0; at < items.size(); ++at) {
    if (CompareText(items[at], text) == 0) return static_cast<int>(at + 1);
  }
  return -1;
}

}  // namespace vostrel
