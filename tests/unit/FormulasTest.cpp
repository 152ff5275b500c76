/*
 * Checks formulas and variables as values: how they compare, what they report about themselves,
 * how the builders shape them and how they print. The notation helpers used here build nodes
 * exactly as written, so the folding builders conj, disj, neg and impl can be compared with trees
 * spelled out by hand. The pool test and the scale test work with a million members, the first
 * measuring growth from a baseline taken after its first node, the second timing deep chains from
 * building to release.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Error.h"
#include "FormulaNotation.h"
#include "Formulas.h"

namespace quorbel {
namespace {

using notation::A;
using notation::at;
using notation::C;
using notation::D;
using notation::E;

// Trees are equal when shape, kinds, names and operand order agree, even if built from separate
// atoms. No logical law counts: a & b differs from b & a, regrouping a conjunction changes it,
// renaming a bound variable does too, and ~ true is not false.
TEST(FormulaEquality, IsStructural) {
  Formula a = at("a"), b = at("b");
  struct Row {
    Formula x, y;
    bool equal;
  } rows[] = {
      {at("p"), at("p"), true},
      {at("p"), at("p", {"x"}), false},
      {at("p"), at("P"), false},
      {C(a, b), C(at("a"), at("b")), true},
      {C(a, b), D(a, b), false},
      {C(a, b), C(b, a), false},
      {C(C(a, b), at("c")), C(a, C(b, at("c"))), false},
      {A("x", a), E("x", a), false},
      {A("x", a), A("y", a), false},
      {TrueF(), TrueF(), true},
      {TrueF(), FalseF(), false},
      {Neg(TrueF()), FalseF(), false},
      {Neg(at("p", {"X"})), Neg(at("p", {"X"})), true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.x == r.y, r.equal) << showFormula(r.x) << " vs " << showFormula(r.y);
  }
}

TEST(VarOrdering, ComparesNamesByCodePoint) {
  EXPECT_LT(Var("B"), Var("a"));
  EXPECT_LT(Var("ab"), Var("abc"));
  EXPECT_LT(Var("abc"), Var("b"));
  EXPECT_FALSE(Var("a") < Var("a"));
  EXPECT_LT(Var("z"), Var("\xC3\xA9"));  // U+00E9 after ASCII
  EXPECT_EQ(Var("p"), Var("p"));
  EXPECT_NE(Var("p"), Var("P"));
}

TEST(NumberedNames, AreTheSymbolsTheirTextsName) {
  // Spelled first, then made by number: the same symbol, and the other way round.
  Var spelled("FO_90001_X");
  EXPECT_EQ(Var::numbered("FO_", 90001, "_X"), spelled);
  Var made = Var::numbered("hv_", 90002, "_p");
  EXPECT_EQ(Var("hv_90002_p"), made);
  EXPECT_EQ(made.name(), "hv_90002_p");
  EXPECT_FALSE(isFirstOrderVar(made));
  EXPECT_TRUE(isFirstOrderVar(Var::numbered("FO_", 90003, "_X")));
  // One number with several suffixes, and prefixes that share their start.
  EXPECT_NE(Var::numbered("hv_", 90004, "_p"), Var::numbered("hv_", 90004, "_q"));
  EXPECT_EQ(Var::numbered("hv_", 90004, "_q"), Var("hv_90004_q"));
  EXPECT_EQ(Var::numbered("hv_tseitin_", 90005, ""), Var("hv_tseitin_90005"));
  EXPECT_NE(Var("hv_tseitin_90005"), Var::numbered("hv_", 90005, ""));
  // Texts that read back as another number or as none, and prefixes kept nowhere apart.
  EXPECT_EQ(Var::numbered("FO_", 9, "0006_X"), Var("FO_90006_X"));
  EXPECT_EQ(Var::numbered("FO_", 90007, "_X"), Var("FO_90007_X"));
  // A leading zero is part of the name: 090007 and 90007 have the same value but name different
  // symbols.
  EXPECT_NE(Var("FO_090007_X"), Var("FO_90007_X"));
  EXPECT_EQ(Var::numbered("x_", 90008, "_y"), Var("x_90008_y"));
  // These digits exceed 64 bits, so the name has to survive as text rather than wrap to some other
  // number.
  EXPECT_EQ(Var("FO_99999999999999999999999_X").name(), "FO_99999999999999999999999_X");
}

TEST(VarMapTest, FindsInsertsAndErasesAcrossCollidingRuns) {
  VarMap<int> map;
  std::vector<Var> keys;
  for (int i = 0; i < 1000; ++i) keys.emplace_back(std::to_string(i) + "k");
  for (int i = 0; i < 1000; ++i) map[keys[i]] = i;
  // Erasing every third key must leave every other one reachable past the holes.
  for (int i = 0; i < 1000; i += 3) map.erase(keys[i]);
  // Of the 1000 keys, 334 are gone (0, 3, up to 999); the other 666 must keep the values they were
  // given.
  for (int i = 0; i < 1000; ++i) {
    const int* v = map.find(keys[i]);
    if (i % 3 == 0) {
      EXPECT_EQ(v, nullptr) << i;
    } else {
      ASSERT_NE(v, nullptr) << i;
      EXPECT_EQ(*v, i);
    }
  }
  map.erase(Var("absent"));
  EXPECT_EQ(map[keys[0]], 0);
}

TEST(Atoms, KeepEveryArity) {
  // Arities from none to past the ones the node header holds itself.
  for (std::size_t arity : {0u, 1u, 2u, 65534u, 65535u, 65536u, 100000u}) {
    std::vector<Var> args;
    for (std::size_t i = 0; i < arity; ++i) args.emplace_back(i % 2 == 0 ? "X" : "Y");
    Formula a = Atom(Var("p"), args);
    ASSERT_EQ(a.args().size(), arity);
    EXPECT_TRUE(std::ranges::equal(a.args(), args)) << arity;
    EXPECT_EQ(a, Atom(Var("p"), args));
    // p() takes 3 characters; n one-letter arguments add n letters and n - 1 separators of two
    // characters, 3n - 2 in all. For n = 2, p(X, Y) has 3 + 4 = 7.
    EXPECT_EQ(showFormula(a).size(), 3 + (arity == 0 ? 0 : 3 * arity - 2)) << arity;
  }
}

// Both answers cover the whole tree, not just the root, so a quantifier under ~ or in either
// operand counts. The bound variable's name decides the order: E over X is first-order, E over p
// second-order. A default-constructed variable counts as second-order too.
TEST(Formulas, KnowWhatQuantifiersTheyHold) {
  struct Row {
    Formula f;
    bool quantifier, secondOrder;
  } rows[] = {
      {at("p", {"X"}), false, false},
      {TrueF(), false, false},
      {C(Neg(at("p")), D(at("q"), FalseF())), false, false},
      {A("X", at("p", {"X"})), true, false},
      {Neg(Neg(E("X", at("p", {"X"})))), true, false},
      {C(at("q"), D(at("r"), E("p", at("p")))), true, true},
      {C(E("p", at("p")), at("q")), true, true},
      {A("X", E("Y", Neg(E("s", at("s", {"X", "Y"}))))), true, true},
      {Quant(QuantKind::E, Var(), at("p")), true, true},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.f.holdsQuantifier(), r.quantifier) << showFormula(r.f);
    EXPECT_EQ(r.f.holdsSecondOrderQuantifier(), r.secondOrder) << showFormula(r.f);
  }
}

TEST(NodePool, ReusesDroppedCellsAndHandsEmptiedSlabsBack) {
  Formula probe = at("p");
  // The probe is alive here, so a pool in use must report some bytes; zero means nodes come from
  // elsewhere.
  if (detail::pooledNodeBytes() == 0) GTEST_SKIP() << "nodes are not pooled in this build";
  std::size_t before = detail::pooledNodeBytes();
  // Two trees whose nodes of several sizes are made in turn, so that they share slabs.
  auto build = [](int n, bool negated) {
    std::vector<Formula> members;
    for (int i = 0; i < n; ++i) {
      Formula a = i % 3 == 0 ? at("p", {"X"}) : i % 3 == 1 ? at("q", {"X", "Y"}) : at("r");
      members.push_back(negated ? Neg(a) : a);
    }
    return conj(members);
  };
  constexpr int n = 1000000;
  std::vector<Formula> dropped, kept;
  // Making the trees in turns matters: built one after the other, each would fill slabs of its
  // own, and dropping one could free whole slabs instead of leaving holes between live cells.
  for (int i = 0; i < 10; ++i) {
    dropped.push_back(build(n / 10, false));
    kept.push_back(build(n / 10, true));
  }
  EXPECT_GT(detail::pooledNodeBytes(), before + (std::size_t{64} << 20));
  dropped.clear();
  // What is made now goes into the dropped tree's cells, and leaves the kept one intact.
  std::vector<Formula> again;
  for (int i = 0; i < 10; ++i) again.push_back(build(n / 10, true));
  EXPECT_EQ(kept, again);
  EXPECT_EQ(showFormula(kept[3]).substr(0, 17), "~ p(X) & ~ q(X, Y");
  // Both have to go: the newer trees may sit in the same slabs as the kept ones, and a slab with a
  // live cell cannot be handed back.
  kept.clear();
  again.clear();
  // At most the spare slabs and one slab per size stay.
  EXPECT_LE(detail::pooledNodeBytes(), before + (std::size_t{32} << 20));
}

TEST(FoldChain, ReachesOperandsInRecursionOrder) {
  // Chains leaning left, right and both ways; a conjunction is an operand, not a chain node.
  Formula a = at("a"), b = at("b"), c = at("c"), d = at("d");
  auto isDisj = [](const Formula& f) { return f.isBool(BoolKind::D); };
  struct Row {
    Formula chain;
    const char* operands;
  } rows[] = {
      {D(D(D(a, b), c), d), "a() b() c() d() "},
      {D(a, D(b, D(c, d))), "a() b() c() d() "},
      {D(D(a, C(b, c)), D(c, d)), "a() b() & c() c() d() "},
  };
  for (const Row& row : rows) {
    std::string seen;
    // The first callback receives the operands and the second rejoins two results with the node's
    // own kind, so returning operands unchanged must give the chain back, grouping included. For
    // (a | (b & c)) | (c | d) the operands are a, b & c, c and d.
    Formula rebuilt = foldChain<Formula>(
        row.chain, isDisj,
        [&](const Formula& g, bool) {
          seen += showFormula(g) + " ";
          return g;
        },
        [](const Formula& n, Formula l, Formula r) { return Bool(n.boolKind(), l, r); });
    EXPECT_EQ(rebuilt, row.chain);
    EXPECT_EQ(seen, row.operands);
  }
  Formula longChain = a;
  for (int i = 0; i < 20; ++i) longChain = D(longChain, b);
  EXPECT_TRUE(isLongChain(longChain, isDisj, 16));
  EXPECT_FALSE(isLongChain(D(D(a, b), D(c, d)), isDisj, 16));
}

// The first character decides first-order: upper or title case counts, also outside ASCII as with
// U+0394 and U+01C5. An input symbol starts with exactly in_ or In_, so IN_p and inp fail, in_
// alone passes, and a later in_, as in hv_0_in_p, does not count. In_p is both.
TEST(NamePredicates, ClassifyByName) {
  struct Row {
    const char* name;
    bool firstOrder, input;
  } rows[] = {
      {"X", true, false},          {"Xs", true, false},       {"x", false, false},
      {"x1", false, false},        {"p", false, false},       {"\xCE\x94x", true, false},
      {"\xCE\xB4x", false, false}, {"\xC7\x85", true, false}, {"in_p", false, true},
      {"In_p", true, true},        {"IN_p", true, false},     {"iN_p", false, false},
      {"in", false, false},        {"inp", false, false},     {"in_", false, true},
      {"hv_0_in_p", false, false}, {"In_X", true, true},      {"1x", false, false},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(isFirstOrderVar(Var(r.name)), r.firstOrder) << r.name;
    EXPECT_EQ(isInputSymbol(Var(r.name)), r.input) << r.name;
  }
  EXPECT_THROW(isFirstOrderVar(Var("")), Error);
}

// Folding goes from the right and looks for constants among the members as given, not in what the
// rest has folded to. In conj({a, b, F}) the pair b, F becomes F, and a is then joined to it,
// giving a & F; with just {a, F} the result is F. Constants inside a member, as in a & T, stay.
TEST(Builders, ConjAndDisjFoldConstantsLocally) {
  Formula a = at("a"), b = at("b"), c = at("c"), T = TrueF(), F = FalseF();
  struct Row {
    Formula got, want;
  } rows[] = {
      {conj({}), T},
      {disj({}), F},
      {conj({F}), F},
      {disj({T}), T},
      {conj({T, F}), F},
      {conj({F, a}), F},
      {conj({a, T}), a},
      {conj({a, F}), F},
      {disj({F, T}), T},
      {disj({T, a}), T},
      {disj({a, F}), a},
      {disj({a, T}), T},
      {conj({a, F, b}), C(a, F)},
      {conj({a, b, F}), C(a, F)},
      {conj({a, T, b}), C(a, b)},
      {conj({a, T, T}), C(a, T)},
      {disj({a, T, b}), D(a, T)},
      {disj({a, F, b}), D(a, b)},
      {disj({a, b, F}), D(a, b)},
      {disj({a, F, F}), D(a, F)},
      {conj({a, b, c}), C(a, C(b, c))},
      {conj({C(a, T), b}), C(C(a, T), b)},
  };
  for (const Row& r : rows) EXPECT_EQ(r.got, r.want) << showFormula(r.got);
  EXPECT_EQ(showFormula(conj({at("p"), at("q"), at("r")})), "p() & q() & r()");
}

// neg strips one Neg instead of adding another, so negating ~ ~ p gives ~ p; it does not evaluate
// constants. quantifyAll puts the first variable outermost and returns the body for an empty list.
// impl(a, b) is neg(a) | b, so a negated premise loses its negation.
TEST(Builders, NegQuantifyAllImpl) {
  Formula p = at("p"), b = at("b");
  EXPECT_EQ(neg(Neg(Neg(p))), Neg(p));
  EXPECT_EQ(neg(p), Neg(p));
  EXPECT_EQ(neg(TrueF()), Neg(TrueF()));
  EXPECT_EQ(quantifyAll(QuantKind::A, {}, b), b);
  EXPECT_EQ(quantifyAll(QuantKind::E, {Var("x"), Var("y")}, b), E("x", E("y", b)));
  EXPECT_EQ(impl(Neg(p), b), D(p, b));
  EXPECT_EQ(impl(TrueF(), b), D(Neg(TrueF()), b));
}

// Within a conjunction or disjunction, the other connective, quantifiers and constants are
// bracketed; under ~, so is all but an atom. A chain of one connective has no brackets, so a & (b
// & c) and (a & b) & c print alike and the text does not tell them apart.
TEST(TextualForm, PrintsOperandsBareOrBracketed) {
  struct Row {
    Formula f;
    const char* text;
  } rows[] = {
      {at("p"), "p()"},
      {at("edge", {"X", "Y"}), "edge(X, Y)"},
      {C(at("p", {"X"}), C(at("q"), at("r"))), "p(X) & q() & r()"},
      {C(D(at("p"), at("q")), Neg(at("r"))), "( p() | q() ) & ~ r()"},
      {D(C(at("p"), at("q")), at("r")), "( p() & q() ) | r()"},
      {Neg(Neg(at("p"))), "~ ( ~ p() )"},
      {Neg(C(at("p"), at("q"))), "~ ( p() & q() )"},
      {A("X", E("Y", D(at("p", {"X", "Y"}), Neg(at("q", {"Y"}))))), "! X: ? Y: p(X, Y) | ~ q(Y)"},
      {D(E("P", at("P")), TrueF()), "( ? P: P() ) | ( true )"},
      {Neg(TrueF()), "~ ( true )"},
      {C(TrueF(), FalseF()), "( true ) & ( false )"},
      {TrueF(), "true"},
      {C(C(at("a"), at("b")), at("c")), "a() & b() & c()"},
      {Neg(A("X", at("p", {"X"}))), "~ ( ! X: p(X) )"},
      {at("\"q\"", {"'a'"}), "q(a)"},
  };
  for (const Row& r : rows) EXPECT_EQ(showFormula(r.f), r.text);
  EXPECT_EQ(showParenthesized(at("p")), "( p() )");
  EXPECT_EQ(showConjunct(D(at("p"), at("q"))), "( p() | q() )");
  EXPECT_EQ(showDisjunct(D(at("p"), at("q"))), "p() | q()");
  EXPECT_EQ(showNegArg(Neg(at("p"))), "( ~ p() )");
  EXPECT_EQ(showQuantBody(C(at("p"), at("q"))), "p() & q()");
}

// A leading quote is dropped if more follows, and then a trailing one only if it is the same mark:
// the mixed pair keeps its last quote. A lone quote and a name that merely ends in one stay as
// they are.
TEST(TextualForm, UnquoteName) {
  EXPECT_EQ(unquoteName("\""), "\"");
  EXPECT_EQ(unquoteName("\"\""), "");
  EXPECT_EQ(unquoteName("'abc'"), "abc");
  EXPECT_EQ(unquoteName("\"abc'"), "abc'");
  EXPECT_EQ(unquoteName("'abc"), "abc");
  EXPECT_EQ(unquoteName("p"), "p");
  EXPECT_EQ(unquoteName("p'"), "p'");
  EXPECT_EQ(showVar(Var("\"x\"")), "x");
}

TEST(Scale, MillionElementChainIsBuiltComparedPrintedAndReleased) {
  constexpr int n = 1000000;
  auto start = std::chrono::steady_clock::now();
  std::vector<Formula> atoms;
  atoms.reserve(n);
  for (int i = 0; i < n; ++i) atoms.push_back(at("p", {"X"}));
  Formula chain = conj(atoms);
  Formula again = conj(atoms);
  atoms.clear();
  EXPECT_EQ(chain, again);
  std::string text = showFormula(chain);
  // A million atoms p(X) of 4 characters and 999999 separators of 3 make 6999997.
  EXPECT_EQ(text.size(), std::size_t{n} * 4 + std::size_t{n - 1} * 3);
  // A deep left-nested chain and a deep negation chain release without recursion too.
  Formula left = at("a");
  Formula negs = at("a");
  for (int i = 0; i < n; ++i) {
    left = C(left, at("b"));
    negs = Neg(negs);
  }
  EXPECT_FALSE(left == chain);
  std::string negText = showFormula(negs);
  EXPECT_EQ(negText.substr(0, 6), "~ ( ~ ");
  // Overwriting the last handles frees the trees here, inside the timed stretch, instead of at the
  // end of the test where slowness would go unmeasured.
  chain = TrueF();
  again = TrueF();
  left = TrueF();
  negs = TrueF();
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Far above a linear run even in a sanitizer build on a loaded machine, far below a quadratic
  // one.
  EXPECT_LT(seconds, 120.0);
}

}  // namespace
}  // namespace quorbel
