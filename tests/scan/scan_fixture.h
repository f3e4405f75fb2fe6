// What the tests of a scan start from: the fake window with one province and
// two of its cities, the first of each selected, and a loopback service.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fake_controls.h"
#include "loopback_service.h"
#include "textutil/codepage.h"

namespace vostrel::test {

class ScanFixture : public ::testing::Test {
 protected:
  ScanFixture() {
    controls_.SetItems(Combo::组合_省, {{Utf8ToAnsi("广东省"), 600101}}, 0);
    controls_.SetItems(Combo::组合_市, {{Utf8ToAnsi("深圳"), 755}, {Utf8ToAnsi("珠海"), 756}}, 0);
  }

  // The page of each request the service got, in order.
  std::vector<int> RequestedPages() const {
    std::vector<int> pages;
    for (const ReceivedRequest& request : service_.requests())
      pages.push_back(PageOf(request.body));
    return pages;
  }

  FakeControls controls_;
  LoopbackService service_;
};

}  // namespace vostrel::test
