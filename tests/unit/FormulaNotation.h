#pragma once
// A small notation for building formulas in tests, close to the input language and grouping as
// the parser does: at("p", {"X"}) is p(X); ~f, f & g and f | g are Neg and Bool (C++ gives ~, &
// and | the language's precedence, & and | grouping to the left); ex and all are the
// quantifiers; T() and F() the constants; iff(a, b) is a <=> b as the parser builds it.

#include <ostream>
#include <string>
#include <vector>

#include "Formulas.h"

namespace quorbel {

// GoogleTest prints formulas in their textual form.
inline void PrintTo(const Formula& f, std::ostream* os) { *os << showFormula(f); }

namespace notation {

inline Formula at(const std::string& p, const std::vector<std::string>& args = {}) {
  std::vector<Var> vs;
  for (const std::string& a : args) vs.emplace_back(a);
  return Atom(Var(p), std::move(vs));
}
inline Formula operator&(const Formula& a, const Formula& b) { return Bool(BoolKind::C, a, b); }
inline Formula operator|(const Formula& a, const Formula& b) { return Bool(BoolKind::D, a, b); }
inline Formula operator~(const Formula& a) { return Neg(a); }
inline Formula ex(const std::string& v, const Formula& body) {
  return Quant(QuantKind::E, Var(v), body);
}
inline Formula all(const std::string& v, const Formula& body) {
  return Quant(QuantKind::A, Var(v), body);
}
// The same nodes written as functions, for tables that spell the tree out.
inline Formula C(const Formula& a, const Formula& b) { return Bool(BoolKind::C, a, b); }
inline Formula D(const Formula& a, const Formula& b) { return Bool(BoolKind::D, a, b); }
inline Formula A(const std::string& v, const Formula& body) { return all(v, body); }
inline Formula E(const std::string& v, const Formula& body) { return ex(v, body); }
inline Formula T() { return TrueF(); }
inline Formula F() { return FalseF(); }
inline Formula iff(const Formula& a, const Formula& b) {
  return Bool(BoolKind::C, impl(a, b), impl(b, a));
}

}  // namespace notation
}  // namespace quorbel
