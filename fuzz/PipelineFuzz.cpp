// The whole pipeline from bytes to the generated texts in memory: parse, transform, check, level
// renaming and generation. Fatal errors are ordinary outcomes; anything else is a fault.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "PrintGringo.h"
#include "Stack.h"
#include "TheoryChecks.h"
#include "TheoryTransformations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (quorbel::fuzz::growsTooFastByTheRules(bytes)) return 0;
  quorbel::runWithLargeStack([&] {
    using namespace quorbel;
    Formula theory = TrueF();
    if (!fuzz::describeParse(bytes, false, &theory).starts_with("value ")) return;
    try {
      Formula transformed = transformTheory(theory);
      checkTheory(transformed);
      Formula renamed = applyLevelRenaming(transformed);
      PrinterState state = runPrinter("", [&](PrinterState& s) {
        printTopLevel(s, renamed);
        finishTransScript(s);
      });
      std::size_t total = runScriptText("/work/out").size();
      for (const MyFile& f : filesNewestFirst(state)) total += f.content.size();
      if (total == 0) __builtin_trap();
    } catch (const Error&) {
    }
  });
  return 0;
}
