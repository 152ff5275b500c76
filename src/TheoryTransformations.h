#pragma once
// Normal form, bound-symbol renaming and level renaming of a theory.

#include "Formulas.h"

namespace quorbel {

// Gives every bound symbol a name of its own, then normalises; each intermediate tree is released
// once the next one is built.
Formula transformTheory(Formula theory);

// Negation normal form, second-order existentials moved out, universals out of disjunctions.
// Not idempotent: a second application may exchange operands, so apply it only where needed.
Formula normalize(const Formula& f);
// Negations pushed down to atoms and second-order existentials; second-order universals become
// negated second-order existentials.
Formula nnf(const Formula& f);
// One rewriting step at the root: second-order existentials out of a connective or above a
// first-order existential.
Formula pullSOExistsStep(const Formula& f);
// The step applied bottom-up at every connective, negation and quantifier.
Formula pullSOExists(const Formula& f);
// One rewriting step at the root: universals out of a disjunction.
Formula pullForallStep(const Formula& f);
// The step applied bottom-up at every connective.
Formula pullForall(const Formula& f);
// pullSOExists of nnf.
Formula prenexSO(const Formula& f);

// Every quantifier gets a new variable "FO_<n>_<old>" (first-order) or "hv_<n>_<old>", numbered
// in pre-order from 0, and every occurrence it binds (predicate or argument) follows it.
Formula renameVariables(const Formula& f);
// nnf of renameVariables, in one pass.
Formula renameThenNnf(const Formula& f);

// Gives atoms over enclosing levels' second-order variables their "_pt"/"_ct" copies.
Formula applyLevelRenaming(const Formula& theory);

// The same passes over a tree the caller gives up: the parts of it that nothing else shares are
// let go of while the pass runs, so that the old tree and the new one are never both alive whole.
Formula renameThenNnfReleasing(Formula f);
Formula pullSOExistsReleasing(Formula f);
Formula pullForallReleasing(Formula f);
Formula applyLevelRenamingReleasing(Formula theory);
Var ptVar(const Var& v);
Var ctVar(const Var& v);
// Their names, without making them symbols.
std::string ptName(const Var& v);
std::string ctName(const Var& v);

}  // namespace quorbel
