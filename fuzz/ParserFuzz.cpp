// The parser from raw bytes: it must never crash, and its fast parse (errors tracked only when a
// parse fails) must give exactly what a parse with errors tracked from the start gives, up to and
// including the end of the input after the last sentence.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzSupport.h"
#include "Stack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (quorbel::fuzz::growsTooFastByTheRules(bytes)) return 0;
  quorbel::runWithLargeStack([&] {
    std::string fast = quorbel::fuzz::describeParse(bytes, false, nullptr);
    std::string tracked = quorbel::fuzz::describeParse(bytes, true, nullptr);
    if (fast != tracked) {
      std::fprintf(stderr, "fast parse: %s\ntracked parse: %s\n", fast.c_str(), tracked.c_str());
      std::abort();
    }
  });
  return 0;
}
