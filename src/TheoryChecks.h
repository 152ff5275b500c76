#pragma once
// Whether a transformed theory can be handed to the generator.

#include "Formulas.h"

namespace quorbel {

// True, or the run stops with the first problem found: a free symbol, then a misplaced
// second-order quantifier.
bool checkTheory(const Formula& theory);

// Every symbol of every atom is bound by an enclosing quantifier or is an input symbol.
bool checkNoFreeSymbols(const Formula& theory);

// Second-order quantifiers stand only in the existential prefix of a level or open a nested level
// as a negated existential in a conjunctive context.
bool checkUpperLevel(const Formula& f);

}  // namespace quorbel
