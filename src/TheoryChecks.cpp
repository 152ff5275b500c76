#include "TheoryChecks.h"

namespace quorbel {

// Placeholder until the checks are written.
bool checkTheory(const Formula&) { return true; }

}  // namespace quorbel
