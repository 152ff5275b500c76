#pragma once
// Whether a transformed theory can be handed to the generator.

#include "Formulas.h"

namespace quorbel {

// True, or the run stops with the first problem found: a free symbol, then a misplaced
// second-order quantifier.
bool checkTheory(const Formula& theory);

}  // namespace quorbel
