#include "TheoryTransformations.h"

namespace quorbel {

// Placeholders until the transformations are written.
Formula transformTheory(const Formula& theory) { return theory; }
Formula normalize(const Formula& f) { return f; }
Formula applyLevelRenaming(const Formula& theory) { return theory; }
Var ptVar(const Var& v) { return Var(v.name + "_pt"); }
Var ctVar(const Var& v) { return Var(v.name + "_ct"); }

}  // namespace quorbel
