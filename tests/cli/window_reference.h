// What the window's own code path makes of a scan, for comparison with
// vostrel-scan: the region picked as a user picks it (LoadProvinces, a
// province, LoadCities, a city), then ScanWorker over the same pages.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "controls/window_controls.h"
#include "scan/scan_worker.h"

namespace vostrel::test {

struct Region {
  std::string province;  // UTF-8 names
  std::string city;      // empty: the first city listed
};

// One appended entry, in UTF-8.
struct ListedEntry {
  ResultList list;
  std::string text;
  bool operator==(const ListedEntry&) const = default;
};

// The entries in the order they were appended, over every list, as the scan
// makes them on in-memory controls.
std::vector<ListedEntry> AppendedEntries(const std::string& endpoint, const Region& region,
                                         PageRange pages);

// What the five list boxes of a real MainWindow show after the same scan,
// in the order of ResultList, with `shapes` typed into its find bar unless
// empty. Needs the test program's QApplication.
std::array<std::vector<std::string>, 5> WindowLists(const std::string& endpoint,
                                                    const Region& region, PageRange pages,
                                                    const std::string& shapes = {});

}  // namespace vostrel::test
