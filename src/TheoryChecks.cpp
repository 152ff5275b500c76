#include "TheoryChecks.h"

#include <cstddef>
#include <string>

#include "Error.h"
#include "Stack.h"

namespace quorbel {

namespace {

// The variables of the quantifiers enclosing the position. Only membership is ever asked, so a
// count per name, raised on entering a quantifier's body and lowered on leaving it, serves at
// constant cost per step. First-order variables are kept apart: they are bound close to where
// they occur, so their table stays small and at hand while a theory's long second-order prefix
// fills the other one.
class BoundSet {
 public:
  // Whether symbol is bound here or given by the instance.
  bool admits(const Var& symbol) const {
    if (isFirstOrderVar(symbol))
      return firstOrder_.find(symbol) != nullptr || isInputSymbol(symbol);
    return isInputSymbol(symbol) || secondOrder_.find(symbol) != nullptr;
  }
  void add(const Var& v) { ++tableOf(v)[v]; }
  // Renamed variables are all different, so names that leave scope are dropped to keep the
  // tables as small as the nesting.
  void remove(const Var& v) {
    VarMap<std::size_t>& table = tableOf(v);
    if (--*table.find(v) == 0) table.erase(v);
  }

 private:
  VarMap<std::size_t>& tableOf(const Var& v) {
    return isFirstOrderVar(v) ? firstOrder_ : secondOrder_;
  }

  VarMap<std::size_t> firstOrder_;
  VarMap<std::size_t> secondOrder_;
};

bool checkSymbolBound(const BoundSet& bound, const Var& symbol) {
  if (bound.admits(symbol)) return true;
  throw Error("Free occurence of symbol " + showVar(symbol));
}

bool isConjunction(const Formula& f) { return f.isBool(BoolKind::C); }

// Checks both operands of a connective, the left first. Every check returns true or throws, so
// both operands are always checked.
template <class InChain, class Check>
bool checkOperands(const Formula& f, InChain inChain, Check check) {
  return passOverChain<bool>(
      f, inChain, false, [&](const Formula& g, bool) { return check(g); },
      [](const Formula&, bool l, bool r) { return l && r; });
}

bool checkBoundSymbols(const Formula& f, BoundSet& bound) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Atom:
      checkSymbolBound(bound, f.predicate());
      for (const Var& a : f.args()) checkSymbolBound(bound, a);
      return true;
    case FormulaKind::Bool:
      return checkOperands(f, isBoolNode,
                           [&](const Formula& g) { return checkBoundSymbols(g, bound); });
    case FormulaKind::Neg:
      return checkBoundSymbols(f.operand(), bound);
    case FormulaKind::Quant: {
      auto enter = [&](const Formula& q) { bound.add(q.var()); };
      auto combine = [&](const Formula& q, bool) {
        bound.remove(q.var());
        return true;
      };
      return passOverQuantifier<bool>(
          f, false, enter, [&](const Formula& g, bool) { return checkBoundSymbols(g, bound); },
          combine);
    }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return true;
  }
  return true;
}

bool isSecondOrderQuant(const Formula& f) {
  return f.kind() == FormulaKind::Quant && !isFirstOrderVar(f.var());
}

bool checkConjunctiveContext(const Formula& f);

bool checkNoSOQuant(const Formula& f) {
  checkStack();
  if (!f.holdsSecondOrderQuantifier()) return true;
  switch (f.kind()) {
    case FormulaKind::Atom:
      return true;
    case FormulaKind::Bool:
      return checkOperands(f, isBoolNode, checkNoSOQuant);
    case FormulaKind::Neg:
      return checkNoSOQuant(f.operand());
    case FormulaKind::Quant:
      if (!isFirstOrderVar(f.var())) {
        throw Error("Quantification over variable " + showVar(f.var()) +
                    "does not occur in a conjunctive context in upper level");
      }
      return checkNoSOQuant(f.body());
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return true;
  }
  return true;
}

bool checkConjunctiveContext(const Formula& f) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Bool:
      if (f.boolKind() == BoolKind::C) {
        return checkOperands(f, isConjunction, checkConjunctiveContext);
      }
      return checkNoSOQuant(f);
    case FormulaKind::Neg: {
      const Formula& g = f.operand();
      if (!g.isQuant(QuantKind::E)) return checkNoSOQuant(f);
      // A negated second-order existential opens a nested level.
      if (!isFirstOrderVar(g.var())) return checkUpperLevel(g.body());
      return checkNoSOQuant(g.body());
    }
    case FormulaKind::Atom:
    case FormulaKind::Quant:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return checkNoSOQuant(f);
  }
  return true;
}

}  // namespace

bool checkUpperLevel(const Formula& f) {
  checkStack();
  // The level's existential prefix: any number of second-order ones, then at most one
  // first-order one.
  const Formula* g = &f;
  while (g->isQuant(QuantKind::E) && isSecondOrderQuant(*g)) g = &g->body();
  if (g != &f) return checkUpperLevel(*g);
  switch (f.kind()) {
    case FormulaKind::Quant:
      if (f.quantKind() == QuantKind::A) return checkConjunctiveContext(f);
      return checkConjunctiveContext(f.body());
    case FormulaKind::Atom:
    case FormulaKind::Bool:
    case FormulaKind::Neg:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return checkConjunctiveContext(f);
  }
  return true;
}

bool checkNoFreeSymbols(const Formula& theory) {
  BoundSet bound;
  return checkBoundSymbols(theory, bound);
}

bool checkTheory(const Formula& theory) {
  return checkNoFreeSymbols(theory) && checkUpperLevel(theory);
}

}  // namespace quorbel
