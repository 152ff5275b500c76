/*
 * Checks the passes that bring a theory into normal form, first one at a time and then chained.
 * Small tables pair an input with the exact formula expected, operand order included. Random
 * formulas are then run through both the real traversal and a slow, literal version of the same
 * rules defined here, and the two results must be equal. The last group builds very long or very
 * deep formulas, transforms them on a large stack and walks the result by pointer. Throughout,
 * names such as X act as first-order variables and names such as p or s as second-order ones.
 */
#include "TheoryTransformations.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Error.h"
#include "FormulaNotation.h"
#include "Stack.h"
#include "TheoryChecks.h"

namespace quorbel {
namespace {

using namespace notation;

struct Case {
  const char* name;
  Formula in;
  Formula want;
};

// Uses EXPECT rather than ASSERT, so one failing row does not hide the rows after it. The
// comparison is of structure, not meaning: p & t and t & p count as different, which is what lets
// the tables pin down when a rule exchanges operands.
void expectCases(const std::function<Formula(const Formula&)>& transform,
                 const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Formula got = transform(c.in);
    EXPECT_EQ(got, c.want) << c.name << "\n  in:   " << showFormula(c.in)
                           << "\n  got:  " << showFormula(got)
                           << "\n  want: " << showFormula(c.want);
  }
}

// A name with a number in it (appending, where GCC 12 misreads "text" + string as overlapping).
std::string numbered(const char* before, int i, const char* after = "") {
  std::string name = before;
  name += std::to_string(i);
  name += after;
  return name;
}

Formula p() { return at("p"); }
Formula q() { return at("q"); }
Formula r() { return at("r"); }
Formula s() { return at("s"); }
Formula t() { return at("t"); }
Formula aX(const char* pred, const char* arg) { return at(pred, {arg}); }

// Negations are driven inwards until they stand before an atom or a second-order existential, and
// a second-order universal is rewritten into that last shape. For example, all s (p | s) becomes
// ~ex s ~(p | s), and pushing the inner negation down gives ~ex s (~p & ~s). A first-order
// universal is kept as it is, so the kind of the variable decides which rule applies.
TEST(Nnf, RulesInOrder) {
  Formula qX = aX("q", "X"), rX = aX("r", "X");
  expectCases(nnf, {
      {"atom", aX("p", "X"), aX("p", "X")},
      {"connective keeps operand order and constants", T() & ~~p(), T() & p()},
      {"existential of either order", ex("s", ~~s()) & ex("X", ~~qX), ex("s", s()) & ex("X", qX)},
      {"first-order universal", all("X", ~~qX), all("X", qX)},
      {"second-order universal", all("s", p() | s()), ~ex("s", ~p() & ~s())},
      {"constants", T() | F(), T() | F()},
      {"negated atom", ~p(), ~p()},
      {"negated conjunction, then universal under negation",
       ~(p() & all("X", qX | ~rX)), ~p() | ex("X", ~qX & rX)},
      {"negated disjunction", ~(p() | q()), ~p() & ~q()},
      {"triple negation", ~~~p(), ~p()},
      {"negated second-order universal", ~all("s", s()), ex("s", ~s())},
      {"negated first-order existential", ~ex("X", qX), all("X", ~qX)},
      {"negated second-order existential stays", ~ex("s", ~~s()), ~ex("s", s())},
      {"negated true", ~T(), F()},
      {"negated false", ~F(), T()},
      {"left-nested chain stays left-nested", (p() & q()) & r(), (p() & q()) & r()},
  });
}

// The number in a row's name is the rule that fires at the top of the formula. Rules can fire
// again on what they produce: ex p t & ex q ex r r first lifts p by rule 1, then lifts q by rule
// 3, which puts ex r r in front of t, and rule 1 then lifts r, ending in r & t. A first-order
// existential on the left stops the search, so a second-order one on its right stays where it is.
TEST(PullSOExistsStep, RulesInOrder) {
  Formula sX = aX("s", "X");
  expectCases(pullSOExistsStep, {
      {"1: second-order on the left", ex("p", p()) & q(), ex("p", p() & q())},
      {"1 repeated", ex("p", ex("q", r())) | s(), ex("p", ex("q", r() | s()))},
      {"2: first-order on the left, right not examined", ex("X", sX) & ex("p", p()),
       ex("X", sX) & ex("p", p())},
      {"1 then 2", ex("p", ex("X", sX)) & ex("q", q()), ex("p", ex("X", sX) & ex("q", q()))},
      {"3: second-order on the right, operands exchanged", t() & ex("p", p()),
       ex("p", p() & t())},
      {"3 then 1", t() | ex("p", ex("q", r())), ex("p", ex("q", r() | t()))},
      {"3 behind a universal", all("Y", t()) & ex("p", p()), ex("p", p() & all("Y", t()))},
      {"1, 3 and 1 again", ex("p", t()) & ex("q", ex("r", r())),
       ex("p", ex("q", ex("r", r() & t())))},
      {"4: first-order on the right moves left", t() & ex("X", sX), ex("X", sX) & t()},
      {"5: no existential operand", p() & (q() & ex("r", r())), p() & (q() & ex("r", r()))},
      {"6: second-order above first-order", ex("X", ex("p", aX("p", "X"))),
       ex("p", ex("X", aX("p", "X")))},
      {"6 repeated", ex("X", ex("p", ex("q", sX))), ex("p", ex("q", ex("X", sX)))},
      {"6 only under first-order", ex("p", ex("X", sX)), ex("p", ex("X", sX))},
      {"7: nothing leaves a negation", ~ex("s", s()), ~ex("s", s())},
      {"7: nothing leaves a universal", all("X", ex("p", aX("p", "X"))),
       all("X", ex("p", aX("p", "X")))},
      {"7: atom", p(), p()},
  });
}

// Here the step is applied at every node, operands first. In the first row r | ex q q turns into
// ex q (q | r); the outer conjunction then lifts p from the left and q from the right, and the
// second lift exchanges the operands, giving (q | r) & p.
TEST(PullSOExists, WorkedExamples) {
  Formula sX = aX("s", "X");
  expectCases(pullSOExists, {
      {"out of both operands", ex("p", p()) & (r() | ex("q", q())),
       ex("p", ex("q", (q() | r()) & p()))},
      {"above a first-order existential", ex("X", aX("a", "X") & ex("p", aX("p", "X"))),
       ex("p", ex("X", aX("p", "X") & aX("a", "X")))},
      {"first-order existential on the left blocks", ex("X", sX) & ex("p", p()),
       ex("X", sX) & ex("p", p())},
      {"first-order existential moves left", t() & ex("X", sX), ex("X", sX) & t()},
      {"under a negation, inside is still processed", ~(t() & ex("p", p())),
       ~ex("p", p() & t())},
  });
}

// Unlike the existential step, this one never exchanges operands: p | all X q becomes all X (p |
// q) with p still on the left. It acts on disjunctions only, so a conjunction or a quantifier at
// the top comes back unchanged.
TEST(PullForallStep, RulesInOrder) {
  Formula pX = aX("p", "X"), qX = aX("q", "X"), qY = aX("q", "Y");
  expectCases(pullForallStep, {
      {"1: universal on the left", all("X", pX) | q(), all("X", pX | q())},
      {"2: universal on the right keeps the order", p() | all("X", qX), all("X", p() | qX)},
      {"1 then 2", all("X", pX) | all("Y", qY), all("X", all("Y", pX | qY))},
      {"2 next to an existential", ex("Y", qY) | all("X", qX), all("X", ex("Y", qY) | qX)},
      {"3: conjunction", p() & all("X", qX), p() & all("X", qX)},
      {"3: not a connective", all("X", pX | all("Y", qY)), all("X", pX | all("Y", qY))},
  });
}

// In the first row the inner disjunction gives up Y first, so the outer one sees all X all Y on
// its right and lifts both in that order. Negations, conjunctions and existentials are barriers
// for a universal, though disjunctions beneath them are still processed.
TEST(PullForall, WorkedExamples) {
  Formula qX = aX("q", "X"), qY = aX("q", "Y"), rXY = at("r", {"X", "Y"});
  expectCases(pullForall, {
      {"out of nested disjunctions", p() | all("X", qX | all("Y", rXY)),
       all("X", all("Y", p() | (qX | rXY)))},
      {"stays below an existential", ex("X", aX("p", "X") | all("Y", qY)),
       ex("X", all("Y", aX("p", "X") | qY))},
      {"not past a negation", ~(p() | all("X", qX)), ~all("X", p() | qX)},
      {"not out of a conjunction", p() & all("X", qX), p() & all("X", qX)},
  });
}

// The last three rows show that normalize is not idempotent after one application. At first ex Y
// is hidden below all X, so the existential pass finds nothing to move, and the universal is then
// pulled out. The second application finds ex Y directly on the right of the disjunction and moves
// it left; the third changes nothing. This depends on existentials being handled before
// universals, so swapping those passes changes the expected rows.
TEST(Normalize, WorkedExamples) {
  Formula rX = aX("r", "X"), qXY = at("q", {"X", "Y"});
  Formula inS = aX("in_s", "X");
  expectCases(normalize, {
      {"universal out of the disjunction only",
       all("s", ~s() | p()) & (q() | all("X", ~rX)),
       ~ex("s", s() & ~p()) & all("X", q() | ~rX)},
      {"second-order existential next to a first-order one stays inside",
       ex("X", inS) & ex("p", p()), ex("X", inS) & ex("p", p())},
      {"in the opposite order it moves out", ex("p", p()) & ex("X", inS),
       ex("p", ex("X", inS) & p())},
      {"under a negation", ~ex("s", s()), ~ex("s", s())},
      {"under a universal", all("X", ex("p", aX("p", "X"))), all("X", ex("p", aX("p", "X")))},
      {"first application", p() | all("X", ex("Y", qXY)), all("X", p() | ex("Y", qXY))},
      {"second application exchanges", all("X", p() | ex("Y", qXY)),
       all("X", ex("Y", qXY) | p())},
      {"third application is stable", all("X", ex("Y", qXY) | p()),
       all("X", ex("Y", qXY) | p())},
  });
}

// The traversals keep pulled prefixes apart instead of re-nesting them at every node; they must
// give exactly what the step applied bottom-up gives.
Formula literalPullSOExists(const Formula& f) {
  switch (f.kind()) {
    case FormulaKind::Bool:
      // Both operands are finished before the step looks at this node, so any prefix they can give
      // up already stands at their top, where the step can see it.
      return pullSOExistsStep(Bool(f.boolKind(), literalPullSOExists(f.left()),
                                   literalPullSOExists(f.right())));
    case FormulaKind::Neg:
      return Neg(literalPullSOExists(f.operand()));
    case FormulaKind::Quant:
      // Quantifiers need the step too, because a second-order existential has to climb over a
      // first-order existential directly above it. The universal version below has no such rule
      // and simply rebuilds the quantifier.
      return pullSOExistsStep(Quant(f.quantKind(), f.var(), literalPullSOExists(f.body())));
    case FormulaKind::Atom:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  // Reached only for a kind that has no case above; it gives the function a result on that path as
  // well.
  return f;
}

Formula literalPullForall(const Formula& f) {
  switch (f.kind()) {
    case FormulaKind::Bool:
      return pullForallStep(
          Bool(f.boolKind(), literalPullForall(f.left()), literalPullForall(f.right())));
    case FormulaKind::Neg:
      return Neg(literalPullForall(f.operand()));
    case FormulaKind::Quant:
      return Quant(f.quantKind(), f.var(), literalPullForall(f.body()));
    case FormulaKind::Atom:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// Small formulas over few names, so that quantifiers of both kinds and orders meet in every
// combination and names repeat across levels.
Formula randomFormula(std::mt19937& rng, int depth) {
  // The two name lists overlap on purpose in "p", "q" and "X": the same spelling can turn up as a
  // predicate, as an argument and as a bound variable, so a pass that confuses these positions
  // gives a different result.
  static const char* const preds[] = {"p", "q", "X", "in_a"};
  static const char* const vars[] = {"X", "Y", "p", "q"};
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  // At depth zero only choices 0 to 2 remain, and these are leaves, so the recursion ends. Higher
  // up, three choices in ten still end a branch early, which mixes shallow and deep operands in
  // one formula.
  int choice = depth <= 0 ? pick(3) : pick(10);
  switch (choice) {
    case 0:
    case 1:
      return at(preds[pick(4)], {vars[pick(4)]});
    case 2:
      return pick(2) == 0 ? T() : F();
    case 3:
    case 4:
      return ~randomFormula(rng, depth - 1);
    case 5:
      // C++ leaves open which operand of & is evaluated first, so the seed fixes the numbers drawn
      // but not which side receives them. A formula seen in a failure may therefore look different
      // under another compiler.
      return randomFormula(rng, depth - 1) & randomFormula(rng, depth - 1);
    case 6:
      return randomFormula(rng, depth - 1) | randomFormula(rng, depth - 1);
    case 7:
      return all(vars[pick(4)], randomFormula(rng, depth - 1));
    // Choices 8 and 9 both land here, which makes existentials twice as frequent as universals.
    default:
      return ex(vars[pick(4)], randomFormula(rng, depth - 1));
  }
}

// f under a run of 20 random quantifiers, long enough to be walked without recursion; the
// second-order ones existential, as the normal form leaves them.
Formula underQuantifierRun(std::mt19937& rng, Formula f) {
  static const char* const vars[] = {"X", "Y", "p", "q"};
  for (int i = 0; i < 20; ++i) {
    int v = static_cast<int>(rng() % 4);
    // Indices 2 and 3 are the second-order names and become existentials without drawing again;
    // only X and Y toss a coin for their quantifier. Each round wraps the formula built so far, so
    // the quantifier drawn last is the outermost.
    f = v >= 2 || rng() % 2 == 0 ? ex(vars[v], f) : all(vars[v], f);
  }
  return f;
}

TEST(PullTraversals, MatchTheStepAppliedBottomUp) {
  std::mt19937 rng(20240611);
  for (int i = 0; i < 4000; ++i) {
    Formula f = randomFormula(rng, 6);
    // Each formula is tried raw, in negation normal form and below a long quantifier run. The raw
    // form matters because it contains shapes that the normal form removes, such as double
    // negations and second-order universals.
    for (const Formula& g : {f, nnf(f), underQuantifierRun(rng, nnf(f))}) {
      ASSERT_EQ(pullSOExists(g), literalPullSOExists(g)) << showFormula(g);
      ASSERT_EQ(pullForall(g), literalPullForall(g)) << showFormula(g);
    }
  }
}

// One counter serves both kinds of variable, and a quantifier draws its number before its body is
// visited: ex p, a nested ex p and then all X become hv_0_p, hv_1_p and FO_2_X. An occurrence
// follows its innermost enclosing quantifier, so under eleven quantifiers all named X the atom
// p(X) refers to FO_10_X. Names that no quantifier binds are left alone, even where they are
// spelled like generated ones.
TEST(RenameVariables, NumbersQuantifiersInPreOrder) {
  Formula X = aX("p", "X");
  std::vector<Case> cases = {
      {"nested and side by side over one name, free names kept",
       ex("p", aX("p", "a") & ex("p", all("X", aX("p", "X")))) & all("X", at("q", {"X", "p"})),
       ex("hv_0_p", aX("hv_0_p", "a") & ex("hv_1_p", all("FO_2_X", aX("hv_1_p", "FO_2_X")))) &
           all("FO_3_X", at("q", {"FO_3_X", "p"}))},
      {"two levels", ex("p", ~ex("q", all("X", aX("p", "X") | aX("q", "X")))),
       ex("hv_0_p", ~ex("hv_1_q", all("FO_2_X", aX("hv_0_p", "FO_2_X") |
                                                    aX("hv_1_q", "FO_2_X"))))},
      {"each copy of an equivalence operand numbered", iff(p(), ex("X", aX("q", "X"))),
       (~p() | ex("FO_0_X", aX("q", "FO_0_X"))) & (~ex("FO_1_X", aX("q", "FO_1_X")) | p())},
      {"unused variable still draws", all("X", p()) & ex("Y", aX("q", "Y")),
       all("FO_0_X", p()) & ex("FO_1_Y", aX("q", "FO_1_Y"))},
      {"siblings bind only their bodies", (ex("p", p()) & ex("p", p())) & p(),
       (ex("hv_0_p", at("hv_0_p")) & ex("hv_1_p", at("hv_1_p"))) & p()},
      {"positions not distinguished", all("X", at("X", {"p"})) & ex("p", aX("q", "p")),
       all("FO_0_X", at("FO_0_X", {"p"})) & ex("hv_1_p", aX("q", "hv_1_p"))},
      {"input-like names are renamed", ex("in_x", at("in_x")) & all("In_x", aX("in_p", "In_x")),
       ex("hv_0_in_x", at("hv_0_in_x")) & all("FO_1_In_x", aX("in_p", "FO_1_In_x"))},
      {"free names spelled like new ones are not told apart", ex("p", p()) & at("hv_0_p"),
       ex("hv_0_p", at("hv_0_p")) & at("hv_0_p")},
      {"no quantifier", ~(p() | X) & T(), ~(p() | X) & T()},
      {"empty theory", T(), T()},
      {"eleventh quantifier gets 10",
       quantifyAll(QuantKind::A, std::vector<Var>(11, Var("X")), X),
       all("FO_0_X", all("FO_1_X", all("FO_2_X", all("FO_3_X", all("FO_4_X", all("FO_5_X",
           all("FO_6_X", all("FO_7_X", all("FO_8_X", all("FO_9_X",
           all("FO_10_X", aX("p", "FO_10_X"))))))))))))},
  };
  expectCases(renameVariables, cases);
  Formula theory = ex("p", p());
  EXPECT_EQ(renameVariables(theory), renameVariables(theory)) << "the counter starts again";
}

// The combined pass must hand out numbers in the order of the original formula, although it pushes
// negations inwards in the same walk. Equality with the two separate passes checks both the shape
// and every generated number.
TEST(RenameThenNnf, IsNnfOfTheRenaming) {
  std::mt19937 rng(20261221);
  for (int i = 0; i < 4000; ++i) {
    Formula f = randomFormula(rng, 7);
    ASSERT_EQ(renameThenNnf(f), nnf(renameVariables(f))) << showFormula(f);
  }
}

// A long chain of random members, some of them one shared node, as the passes that let go of
// their input meet it: chains long enough to be folded, and parts that must survive, among them
// a long chain shared below nodes of its own (as "<=>" shares its operands).
Formula randomChain(unsigned seed) {
  std::mt19937 rng(seed);
  Formula shared = randomFormula(rng, 4);
  Formula sharedChain = randomFormula(rng, 2);
  // Adding each member on the right makes this a left-nested chain of 21 members. Copies of the
  // handle are later placed below a negation or a universal, so the same chain can be reached by
  // several paths.
  for (int i = 0; i < 20; ++i) sharedChain = sharedChain & randomFormula(rng, 2);
  Formula chain = randomFormula(rng, 4);
  for (int i = 0; i < 40; ++i) {
    unsigned pick = rng() % 8;
    Formula member = pick == 0   ? shared
                     : pick == 1 ? ~sharedChain
                     : pick == 2 ? all("X", sharedChain)
                                 : randomFormula(rng, 4);
    // About one time in three the chain becomes the right operand of a disjunction, otherwise the
    // left operand of a conjunction. The long spine thus changes both direction and connective
    // along its length.
    chain = rng() % 3 == 0 ? (member | chain) : (chain & member);
  }
  return ex("p", chain);
}

TEST(ReleasingPasses, GiveWhatThePassesGive) {
  for (unsigned seed = 0; seed < 300; ++seed) {
    // Built twice: one copy for the plain pass, one given up to the releasing one.
    Formula f = randomChain(seed);
    // The argument is a temporary with no other handle on its root, so the pass is free to take
    // the nodes apart, while f stays whole for the plain pass. The same seed makes the two builds
    // equal.
    ASSERT_EQ(renameThenNnfReleasing(randomChain(seed)), renameThenNnf(f)) << seed;
    Formula g = renameThenNnf(f);
    ASSERT_EQ(pullSOExistsReleasing(renameThenNnf(f)), pullSOExists(g)) << seed;
    Formula h = pullSOExists(g);
    ASSERT_EQ(pullForallReleasing(pullSOExists(g)), pullForall(h)) << seed;
    Formula theory = transformTheory(randomChain(seed));
    ASSERT_EQ(applyLevelRenamingReleasing(transformTheory(randomChain(seed))),
              applyLevelRenaming(theory))
        << seed;
    Formula kept = theory;  // shared: nothing may be let go of
    // Moving theory gives up only one of two handles, because kept still refers to the same nodes.
    // If the pass reused or emptied them, the plain pass run on kept would no longer give the
    // right formula.
    ASSERT_EQ(applyLevelRenamingReleasing(std::move(theory)), applyLevelRenaming(kept)) << seed;
  }
}

// Renaming comes first, so numbers follow the input and not the normalized result. In the second
// row the two copies of the existential get 0 and 1; the first copy then moves to the left of its
// disjunction, and the negated second copy becomes a universal that is pulled out of its own.
TEST(TransformTheory, RenamesThenNormalizes) {
  expectCases(transformTheory, {
      {"already normal", ex("p", ~ex("q", all("X", aX("p", "X") | aX("q", "X")))),
       ex("hv_0_p", ~ex("hv_1_q", all("FO_2_X", aX("hv_0_p", "FO_2_X") |
                                                    aX("hv_1_q", "FO_2_X"))))},
      {"equivalence copies normalised apart", iff(p(), ex("X", aX("q", "X"))),
       (ex("FO_0_X", aX("q", "FO_0_X")) | ~p()) & all("FO_1_X", ~aX("q", "FO_1_X") | p())},
      {"second-order universal", all("s", s() | p()), ~ex("hv_0_s", ~at("hv_0_s") & ~p())},
  });
}

// A level begins at a negation standing directly on a second-order existential. A predicate
// quantified in an enclosing level is replaced by one of two copies, _ct or _pt, while one
// quantified in the current level keeps its name. In the first row, one level below p, the negated
// p(X) becomes p_pt and the plain p(in_a) becomes p_ct.
TEST(ApplyLevelRenaming, WorkedExamples) {
  Formula inD = at("in_d", {"in_a"});
  auto ap = [](const char* pred, const char* arg) { return at(pred, {arg}); };
  expectCases(applyLevelRenaming, {
      {"two levels",
       ex("p", inD & ~ex("q", all("X", ~ap("p", "X") | ap("q", "X") | ap("p", "in_a")))),
       ex("p", inD & ~ex("q", all("X", ~ap("p_pt", "X") | ap("q", "X") |
                                           ap("p_ct", "in_a"))))},
      {"three levels",
       ex("p", ~ex("q", ~ap("p", "in_a") & ap("q", "in_a") &
                            ~ex("r", ap("p", "in_a") | ~ap("q", "in_a") | ~ap("p", "in_b") |
                                         ap("r", "in_a")))),
       ex("p", ~ex("q", ~ap("p_pt", "in_a") & ap("q", "in_a") &
                            ~ex("r", ap("p_pt", "in_a") | ~ap("q_pt", "in_a") |
                                         ~ap("p_ct", "in_b") | ap("r", "in_a"))))},
  });
}

// p quantified in level 0, used `depth` levels further down, positively or negated.
Formula usedLevelsDown(int depth, bool negated, const char* pred) {
  Formula use = negated ? ~at(pred, {"in_a"}) : at(pred, {"in_a"});
  Formula f = use;
  // Counts down so that l1 ends up outermost. With depth 2 the result is ex p ~ex l1 ~ex l2
  // followed by the use, so every round adds exactly one level; depth 0 adds none and leaves the
  // use in p's own level.
  for (int i = depth; i >= 1; --i) f = ~ex(numbered("l", i), f);
  return ex("p", f);
}

// The copy depends on parity: a plain use gets _ct an odd number of levels down and _pt an even
// number, and a negated use gets the other one. In its own level the predicate keeps its name
// whatever its sign.
TEST(ApplyLevelRenaming, CopiesAlternateWithDepthAndNegation) {
  expectCases(applyLevelRenaming, {
      {"same level", usedLevelsDown(0, true, "p"), usedLevelsDown(0, true, "p")},
      {"one down", usedLevelsDown(1, false, "p"), usedLevelsDown(1, false, "p_ct")},
      {"one down negated", usedLevelsDown(1, true, "p"), usedLevelsDown(1, true, "p_pt")},
      {"two down", usedLevelsDown(2, false, "p"), usedLevelsDown(2, false, "p_pt")},
      {"two down negated", usedLevelsDown(2, true, "p"), usedLevelsDown(2, true, "p_ct")},
      {"three down", usedLevelsDown(3, false, "p"), usedLevelsDown(3, false, "p_ct")},
      {"three down negated", usedLevelsDown(3, true, "p"), usedLevelsDown(3, true, "p_pt")},
  });
}

// Where two enclosing levels list the same name, the nearer one counts. In ex p ~ex p ~ex q (p &
// ~p) the plain use is one level below the second p and becomes p_ct; counted from the first p it
// would be two levels down and become p_pt.
TEST(ApplyLevelRenaming, OnlyPredicatesOfEnclosingLevelsChange) {
  expectCases(applyLevelRenaming, {
      {"no nested level", ex("p", p() & ~p() & all("X", aX("p", "X") | ~at("in_q"))),
       ex("p", p() & ~p() & all("X", aX("p", "X") | ~at("in_q")))},
      {"arguments and quantified names stay",
       ex("p", ~ex("q", at("p", {"p", "q"}) & all("X", at("X", {"p"})) & at("in_p", {"p"}))),
       ex("p", ~ex("q", at("p_ct", {"p", "q"}) & all("X", at("X", {"p"})) &
                            at("in_p", {"p"})))},
      {"a level's own variables stay", ex("p", ~ex("q", ex("r", q() & ~r()))),
       ex("p", ~ex("q", ex("r", q() & ~r())))},
      {"every variable of a nested level's prefix is copied below it",
       ex("p", ~ex("q", ex("r", ~ex("s", q() & ~r() & ~p())))),
       ex("p", ~ex("q", ex("r", ~ex("s", at("q_ct") & ~at("r_pt") & ~at("p_ct")))))},
      {"the innermost level listing a name decides", ex("p", ~ex("p", ~ex("q", p() & ~p()))),
       ex("p", ~ex("p", ~ex("q", at("p_ct") & ~at("p_pt"))))},
      {"listed in the own level and an enclosing one", ex("p", ~ex("p", p())),
       ex("p", ~ex("p", at("p_ct")))},
  });
}

// The message shows the formula starting at the offending quantifier, not the whole theory, as the
// second row makes visible. The input must therefore have been through the normal form, which
// removes such universals.
TEST(ApplyLevelRenaming, SecondOrderUniversalIsFatal) {
  struct Row {
    Formula theory;
    const char* message;
  } rows[] = {
      {all("s", s()), "Unexpected quantification in ! s: s()"},
      {ex("p", ~ex("q", q() & all("r", r() | p()))), "Unexpected quantification in ! r: r() | p()"},
  };
  for (const Row& row : rows) {
    try {
      applyLevelRenaming(row.theory);
      ADD_FAILURE() << "no error for " << showFormula(row.theory);
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), row.message);
    }
  }
}

// The level renaming as layers of renamings, one per enclosing level, built literally.
using Renaming = std::function<Var(const Var&)>;

// The list and the next renaming are captured by value. The caller goes on changing its scope
// after building a layer, and a captured reference would let those changes reach renamings already
// in use. A name missing from this layer is passed on to the next one outwards.
Renaming layer(const std::vector<Var>& vs, Var (*copy)(const Var&), Renaming next) {
  return [vs, copy, next](const Var& x) {
    for (const Var& v : vs) {
      if (v == x) return copy(x);
    }
    return next(x);
  };
}

// State of the level being walked: vars holds the second-order variables quantified on the path so
// far, here is the renaming for an atom at the present sign, and opposite is the one that takes
// over below one more negation.
struct LiteralScope {
  std::vector<Var> vars;
  Renaming here, opposite;
};

Formula literalRenameByLevel(const Formula& f, LiteralScope& cur, std::vector<LiteralScope>& saved) {
  switch (f.kind()) {
    case FormulaKind::Atom:
      return Atom(cur.here(f.predicate()), f.args());
    case FormulaKind::Bool: {
      // Named locals fix the order, left before right. Errors are compared as text, so with two
      // offending quantifiers it matters which is met first; as plain function arguments the two
      // calls could run in either order.
      Formula l = literalRenameByLevel(f.left(), cur, saved);
      Formula r = literalRenameByLevel(f.right(), cur, saved);
      return Bool(f.boolKind(), l, r);
    }
    case FormulaKind::Neg: {
      const Formula& g = f.operand();
      bool level = g.isQuant(QuantKind::E) && !isFirstOrderVar(g.var());
      // Every negation flips the sign, whether or not it opens a level. The swap happens before
      // the scope is saved and is undone after it is restored, so the caller gets back exactly the
      // pair it had.
      std::swap(cur.here, cur.opposite);
      if (level) {
        saved.push_back(cur);
        // The new scope is built completely from the old one before the assignment replaces it.
        // Its own variable list starts empty, which is why a level's own variables keep their
        // names until a further level opens below it.
        cur = {{}, layer(cur.vars, ctVar, cur.here), layer(cur.vars, ptVar, cur.opposite)};
      }
      Formula renamed = literalRenameByLevel(g, cur, saved);
      if (level) {
        cur = saved.back();
        saved.pop_back();
      }
      std::swap(cur.here, cur.opposite);
      return Neg(renamed);
    }
    case FormulaKind::Quant:
      if (isFirstOrderVar(f.var())) {
        return Quant(f.quantKind(), f.var(), literalRenameByLevel(f.body(), cur, saved));
      }
      if (f.quantKind() == QuantKind::A) {
        throw Error("Unexpected quantification in " + showFormula(f));
      }
      {
        // The variable is listed only while its body is walked, so a sibling formula visited
        // afterwards does not see it.
        cur.vars.push_back(f.var());
        Formula body = literalRenameByLevel(f.body(), cur, saved);
        cur.vars.pop_back();
        return Quant(QuantKind::E, f.var(), body);
      }
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// Turns a result or a thrown Error into text, so that runs ending in an error can be compared just
// like those that succeed.
std::string outcome(const std::function<Formula()>& run) {
  try {
    return showFormula(run());
  } catch (const Error& e) {
    return "error: " + e.message();
  }
}

TEST(ApplyLevelRenaming, MatchesLayeredRenamings) {
  std::mt19937 rng(7);
  for (int i = 0; i < 4000; ++i) {
    Formula g = randomFormula(rng, 7);
    // Without second-order universals, most runs would stop at the first one.
    for (const Formula& f : {g, nnf(g), underQuantifierRun(rng, nnf(g))}) {
    std::string want = outcome([&] {
      Renaming identity = [](const Var& x) { return x; };
      LiteralScope cur{{}, identity, identity};
      std::vector<LiteralScope> saved;
      return literalRenameByLevel(f, cur, saved);
    });
    ASSERT_EQ(outcome([&] { return applyLevelRenaming(f); }), want) << showFormula(f);
    }
  }
}

// Deep and wide theories: every stage in time linear in the size, on the large stack.

TEST(Scale, MillionSentencesPassEveryStage) {
  runWithLargeStack([] {
    const int n = 1000000;
    std::vector<Formula> sentences;
    sentences.reserve(n);
    for (int i = 0; i < n; ++i) {
      sentences.push_back(all("X", aX("in_e", "X") | ~aX("in_f", "X")));
    }
    Formula theory = conj(sentences);
    // Drops the vector's handles, leaving the theory as the owner of the sentences.
    sentences.clear();
    Formula transformed = transformTheory(theory);
    EXPECT_TRUE(checkTheory(transformed));
    EXPECT_EQ(applyLevelRenaming(transformed), transformed);
    // The conjunction nests to the right, so following right operands leads to the final sentence.
    // Each sentence has one quantifier, numbered from 0, so the last of a million carries 999999.
    const Formula* last = &transformed;
    while (last->isBool(BoolKind::C)) last = &last->right();
    EXPECT_EQ(*last, all("FO_999999_X", aX("in_e", "FO_999999_X") | ~aX("in_f", "FO_999999_X")));
  });
}

std::vector<Formula> ownPrefixSentences(int n) {
  std::vector<Formula> sentences;
  for (int i = 0; i < n; ++i) sentences.push_back(ex("p", p() | at("in_q")));
  return sentences;
}

TEST(Scale, SentencesWithOwnSecondOrderPrefixesMoveOutInLinearTime) {
  // A size of 200 is small enough for the literal version, which nests the prefixes again at every
  // node. The large run below can then rely on checks of the shape alone.
  Formula few = renameVariables(conj(ownPrefixSentences(200)));
  EXPECT_EQ(pullSOExists(few), literalPullSOExists(few));
  runWithLargeStack([] {
    const int n = 1000000;
    Formula transformed = transformTheory(conj(ownPrefixSentences(n)));
    // Every prefix in sentence order at the top; the matrix holds the sentences' bodies in a
    // left-nested chain, the first sentence's on the right.
    const Formula* f = &transformed;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(f->isQuant(QuantKind::E)) << i;
      ASSERT_EQ(f->var().name(), numbered("hv_", i, "_p"));
      f = &f->body();
    }
    // For three sentences A, B and C, the inner pair first becomes C & B and the outer step then
    // gives (C & B) & A. Walking down the left operands therefore meets the bodies in sentence
    // order on the right, and after n - 1 steps only the last body is left.
    for (int i = 0; i < n - 1; ++i) {
      ASSERT_TRUE(f->isBool(BoolKind::C)) << i;
      ASSERT_EQ(f->right().left().predicate().name(), numbered("hv_", i, "_p"));
      f = &f->left();
    }
    EXPECT_EQ(f->left().predicate().name(), numbered("hv_", n - 1, "_p"));
    EXPECT_TRUE(checkTheory(transformed));
  });
}

Formula disjunctionOfUniversals(int n) {
  Formula f = all("X0", aX("a", "X0"));
  for (int i = 1; i < n; ++i) {
    std::string x = numbered("X", i);
    f = f | all(x, aX("a", x.c_str()));
  }
  return f;
}

TEST(Scale, UniversalsLeaveLongDisjunctionsInLinearTime) {
  Formula few = disjunctionOfUniversals(200);
  EXPECT_EQ(pullForall(few), literalPullForall(few));
  runWithLargeStack([] {
    const int n = 1000000;
    Formula pulled = pullForall(disjunctionOfUniversals(n));
    const Formula* f = &pulled;
    for (int i = 0; i < n; ++i) {
      ASSERT_TRUE(f->isQuant(QuantKind::A)) << i;
      f = &f->body();
    }
    // Universals leave without exchanging operands, so the left-nested chain survives and the
    // right operands appear from the last index down to 1.
    for (int i = n - 1; i > 0; --i) {
      ASSERT_TRUE(f->isBool(BoolKind::D)) << i;
      ASSERT_EQ(f->right().args()[0].name(), numbered("X", i));
      f = &f->left();
    }
  });
}

TEST(Scale, DeepQuantifierNestingLooksNamesUpInConstantTime) {
  runWithLargeStack([] {
    // Every level uses the outermost variable, the worst case for a search through the scopes.
    const int n = 100000;
    Formula f = at("in_p", {"X0"});
    for (int i = n - 1; i >= 0; --i) {
      std::string x = numbered("X", i);
      f = all(x, at("in_p", {"X0", x}) & f);
    }
    Formula renamed = renameVariables(f);
    EXPECT_TRUE(checkTheory(transformTheory(f)));
    const Formula* g = &renamed;
    // Each level is a quantifier over a conjunction whose right operand is the next level, so n
    // steps lead to the innermost atom. Its X0 must have become the first number handed out,
    // 100000 quantifiers further up.
    for (int i = 0; i < n; ++i) g = &g->body().right();
    EXPECT_EQ(*g, at("in_p", {"FO_0_X0"}));
  });
}

TEST(Scale, DeepLevelNestingRenamesInConstantTimePerAtom) {
  runWithLargeStack([] {
    const int n = 100000;
    Formula f = at("p0");
    for (int i = n; i >= 1; --i) f = ~ex(numbered("p", i), at("p0") & f);
    Formula theory = ex("p0", f);
    EXPECT_TRUE(checkTheory(theory));
    Formula renamed = applyLevelRenaming(theory);
    const Formula* g = &renamed.body();
    for (int level = 1; level <= n; ++level) {
      g = &g->operand().body();
      // p0 belongs to level 0 and is used without a negation of its own in every level, so the
      // copies alternate: p0_ct at level 1, p0_pt at level 2, and so on.
      ASSERT_EQ(g->left().predicate().name(), level % 2 == 1 ? "p0_ct" : "p0_pt") << level;
      g = &g->right();
    }
  });
}

TEST(Scale, DeepNegationsNormalise) {
  runWithLargeStack([] {
    Formula f = at("in_p");
    // The count is odd on purpose: pairs cancel and exactly one negation must remain.
    for (int i = 0; i < 100001; ++i) f = ~f;
    Formula transformed = transformTheory(f);
    EXPECT_EQ(transformed, ~at("in_p"));
    EXPECT_TRUE(checkTheory(transformed));
  });
}

}  // namespace
}  // namespace quorbel
