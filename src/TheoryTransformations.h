#pragma once
// Normal form, bound-symbol renaming and level renaming of a theory.

#include "Formulas.h"

namespace quorbel {

// Gives every bound symbol a name of its own, then normalises.
Formula transformTheory(const Formula& theory);
// Negation normal form, second-order existentials moved out, universals out of disjunctions.
Formula normalize(const Formula& f);
// Gives atoms over enclosing levels' second-order variables their "_pt"/"_ct" copies.
Formula applyLevelRenaming(const Formula& theory);
Var ptVar(const Var& v);
Var ctVar(const Var& v);

}  // namespace quorbel
