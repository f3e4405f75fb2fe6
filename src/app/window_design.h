// What the window shows and how big it is, each spelled once.
#pragma once

#include <QSize>

namespace vostrel {

inline constexpr char kWindowCaption[] = "Vostrel - 轻量化扫描器 ";  // ends with a space
inline constexpr char kBannerResource[] = ":/vostrel/banner.png";

// The outer size that the window aims at, frame included.
inline constexpr QSize kOuterSize(965, 593);
// The smallest client area that shows every control whole.
inline constexpr QSize kControlsBounds(960, 563);

// The lists' short names where the window counts their entries (the find
// bar, the done notice), in the order of ResultList.
inline constexpr const char* kListShortNames[] = {"号池", "3A", "AABB", "ABC", "ABAB"};

}  // namespace vostrel
