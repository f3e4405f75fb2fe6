// Names each case of a parameterised suite after its row's `name`, so that a
// failure names the row: INSTANTIATE_TEST_SUITE_P(..., test::CaseName()).
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace vostrel::test {

struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return std::string(info.param.name);
  }
};

}  // namespace vostrel::test
