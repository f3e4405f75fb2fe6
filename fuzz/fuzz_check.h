// A property check for fuzz targets: a violated property aborts, so that
// libFuzzer keeps the input as a finding and a corpus replay fails.
#pragma once

#include <cstdio>
#include <cstdlib>

#define VOSTREL_FUZZ_CHECK(condition)                                                         \
  do {                                                                                        \
    if (!(condition)) {                                                                       \
      std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (false)
