// The entry function of every fuzz target, for libFuzzer and the corpus
// replay alike: the input goes to the target's FuzzOneInput.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vostrel::fuzz::FuzzInput input(data, size);
  vostrel::fuzz::FuzzOneInput(input);
  return 0;
}
