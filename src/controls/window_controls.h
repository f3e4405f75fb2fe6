// The control operations of the main window, in Text terms and free of any
// GUI toolkit. The scan and region code reach the window only through this
// interface, so they run against the real window, against test fakes and
// against the in-memory controls of non-GUI front ends alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "controls/scan_state.h"
#include "textutil/text.h"

namespace vostrel {

enum class Combo { 组合_省, 组合_市 };

enum class ResultList { 列表_号池, 列表_全段3A, 列表_全段AABB, 列表_全段ABC, 列表_全段ABAB };

// The integer values of the current items of 组合_省 and 组合_市: the codes a
// page's request carries; -1 for a box without a current item.
struct RegionCodes {
  std::int32_t province = -1;
  std::int32_t area = -1;
};

// The texts of the current items of 组合_省 and 组合_市: the names that a
// page's entries carry; empty for a box without a current item.
struct RegionNames {
  Text province;
  Text city;
};

// The current region as a page's request takes it: the codes that go out
// with the request and the names that its entries carry, read together.
struct Region {
  RegionCodes codes;
  RegionNames names;
};

// The matches of one classification pass and the list they go to.
struct ListMatches {
  ResultList list;
  std::vector<Text> matches;
};

// Item indexes are 0-based. Every operation may be called from any thread;
// an implementation carries it out in step with the window's own thread.
class WindowControls {
 public:
  virtual ~WindowControls() = default;

  // 按钮_开始
  virtual Text ButtonCaption() = 0;
  virtual void SetButtonCaption(const Text& caption) = 0;

  // -1 when no item is current.
  virtual int ComboSelection(Combo combo) = 0;
  // An index past the last item selects the last item, -1 (or below) selects
  // none; an empty combo box keeps no current item. No event follows.
  virtual void SetComboSelection(Combo combo, int index) = 0;
  // Empty text / -1 when the index is outside the items.
  virtual Text ComboItemText(Combo combo, int index) = 0;
  virtual std::int32_t ComboItemValue(Combo combo, int index) = 0;
  // Returns the new item's index, -1 on failure.
  virtual int AddComboItem(Combo combo, const Text& text, std::int32_t value) = 0;
  virtual void ClearCombo(Combo combo) = 0;

  // The values and texts of the current items of both combo boxes, as
  // reading the current selection and then the value and the text of that
  // item of each gives them. A window may read them all in one visit to its
  // own thread, or keep them up to date there.
  virtual Region CurrentRegion();

  // Returns the new item's index, -1 on failure.
  virtual int AddListItem(ResultList list, const Text& text) = 0;
  virtual int ListItemCount(ResultList list) = 0;
  // An index past the last item selects the last item and scrolls it into
  // view; an index of -1 or below leaves no item selected.
  virtual void SetListSelection(ResultList list, int index) = 0;

  // For every pass in order: appends "match|province|city" for every match
  // to the pass's list, with the names of the region that the page was asked
  // for; then selects the list's last entry (its item count). A window may
  // override this to do the batch in a few steps on its own thread (with
  // AppendSomeEntries); the entries, their texts and their order stay exactly
  // those of this version.
  virtual void AppendEntries(std::span<const ListMatches> passes, const RegionNames& names);

  // How far the scan has come, after every change; a window that shows it
  // keeps the latest and draws it in its own time. This version shows
  // nothing.
  virtual void ShowScanState(const ScanState& state);

 protected:
  // How far a run of AppendEntries has come: the pass, and the match in it.
  struct EntryCursor {
    std::size_t pass = 0;
    std::size_t match = 0;
  };

  // Goes on with AppendEntries at `from` for at most `limit` entries; a
  // pass's select-last step follows its last entry (or stands alone for a
  // pass without matches). Returns where it stopped: a pass index of
  // passes.size() when all is done.
  EntryCursor AppendSomeEntries(std::span<const ListMatches> passes, const RegionNames& names,
                                EntryCursor from, std::size_t limit);

  // Appends matches [first, last) of `pass` to its list, each as
  // "match|province|city". A window may add them in one step; the texts and
  // their order stay the same.
  virtual void AddPassEntries(const ListMatches& pass, const RegionNames& names, std::size_t first,
                              std::size_t last);
};

}  // namespace vostrel
