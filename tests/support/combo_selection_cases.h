// How a combo box's selection is clamped to its items: the rows that the
// contract over every implementation and the window's test from either
// thread both run.
#pragma once

namespace vostrel::test {

struct ComboSelectionCase {
  int items;
  int written;
  int read;  // -1: no current item
};

inline constexpr ComboSelectionCase kComboSelectionCases[] = {
    {3, 0, 0},   {3, 2, 2},  {3, 3, 2},  {3, 1000, 2}, {3, -1, -1},
    {3, -7, -1}, {0, 0, -1}, {0, 5, -1}, {0, -1, -1},
};

}  // namespace vostrel::test
