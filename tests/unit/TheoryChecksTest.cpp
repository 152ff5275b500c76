/*
 * Runs small theories through checkNoFreeSymbols, checkUpperLevel and checkTheory and compares the
 * exact message each one stops with. A table row pairs a label and a theory with the expected
 * text, and expectOutcomes passes each row through outcome, which turns a thrown Error into its
 * message, so passing and failing rows are compared alike. The last test leaves the tables and
 * builds one very deep and one very long theory inside runWithLargeStack.
 */
#include "TheoryChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Error.h"
#include "FormulaNotation.h"
#include "Stack.h"

namespace quorbel {
namespace {

using namespace notation;

// A check's outcome: "" when it passed, otherwise the message it stopped with.
std::string outcome(bool (*check)(const Formula&), const Formula& f) {
  // Checks signal a problem by throwing. A plain false return is recorded as a test failure here,
  // and the function still goes on to return "".
  try {
    EXPECT_TRUE(check(f));
    return "";
  } catch (const Error& e) {
    return e.message();
  }
}

struct Case {
  const char* name;
  Formula theory;
  std::string message;
};

void expectOutcomes(bool (*check)(const Formula&), const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // EXPECT rather than ASSERT keeps the remaining rows running after a mismatch.
    EXPECT_EQ(outcome(check, c.theory), c.message) << c.name << ": " << showFormula(c.theory);
  }
}

// This text and the one in misplaced are compared character for character, so spelling and spacing
// must match what the checks throw.
const std::string kFree = "Free occurence of symbol ";

std::string misplaced(const std::string& var) {
  return "Quantification over variable " + var +
         "does not occur in a conjunctive context in upper level";
}

Formula ap(const char* pred, const char* arg) { return at(pred, {arg}); }

// Rows with several free symbols fix which one is named: in_p(in_a, b, c) must report b, not c.
// The row with p bound twice shows that leaving the inner binding must not unbind the outer p.
TEST(CheckNoFreeSymbols, EverySymbolBoundOrInput) {
  expectOutcomes(checkNoFreeSymbols, {
      {"empty theory", T(), ""},
      {"free predicate", ap("p", "in_a"), kFree + "p"},
      {"free constant under a bound predicate", ex("p", ap("p", "a")), kFree + "a"},
      {"input symbols in both forms and places", at("in_p", {"In_a"}) & ~at("In_q", {"in_b"}), ""},
      {"left operand first", at("p") | at("q"), kFree + "p"},
      {"predicate before its arguments", at("p", {"a"}), kFree + "p"},
      {"arguments in order", at("in_p", {"in_a", "b", "c"}), kFree + "b"},
      {"bound only in the body", all("X", ap("in_p", "X")) & ap("in_q", "X"), kFree + "X"},
      {"either kind and order binds either position",
       all("X", at("X", {"in_a"})) & ex("p", ap("in_q", "p")), ""},
      {"inner binding ends with its body", ex("p", ex("p", at("p")) & at("p")), ""},
      {"after the renaming, inputs may be bound", ex("hv_0_in_x", at("hv_0_in_x")), ""},
      {"free before a misplaced quantifier", ex("p", ap("q", "in_a") | ~ex("r", ap("r", "in_a"))),
       kFree + "q"},
  });
}

TEST(CheckUpperLevel, PlacesSecondOrderQuantifiers) {
  Formula pa = ap("p", "in_a"), qa = ap("q", "in_a"), ra = ap("r", "in_a");
  expectOutcomes(checkUpperLevel, {
      {"constants and clauses", T(), ""},
      {"prefixes and nested levels in conjunctions",
       ex("p", ex("q", pa & qa & ~ex("r", ex("t", ra & ~ex("s", ap("t", "in_a")))))), ""},
      {"nested level under a disjunction", ex("p", ap("in_q", "in_a") | ~ex("r", ra)),
       misplaced("r")},
      {"one first-order existential at the head", ex("X", ap("in_e", "X") & ~ex("r", ap("r", "X"))),
       ""},
      {"two first-order existentials",
       ex("X", ex("Y", ap("in_e", "X") & ~ex("r", ap("r", "Y")))), misplaced("r")},
      {"universal at the head", all("X", ap("in_e", "X") & ~ex("r", ap("r", "X"))),
       misplaced("r")},
      {"existential as a conjunct", ex("X", ap("in_s", "X")) & ex("p", at("p")), misplaced("p")},
      {"prefix of the conjunct moved out first", ex("p", ex("X", ap("in_s", "X")) & at("p")), ""},
      {"under a negated first-order existential", ~ex("X", ~ex("r", ap("r", "X"))),
       misplaced("r")},
      {"under a double negation", ~~ex("r", ra), misplaced("r")},
      {"a clause's own second-order universal", at("in_a") | all("s", at("s")), misplaced("s")},
      {"outer variable named before the body", at("in_a") | ex("r", ex("q", ra)), misplaced("r")},
      {"a level's head is again a level", ~ex("r", ~ex("s", at("s")) & ra), ""},
  });
}

// In the second row p is misplaced on the left, yet the free q on the right is what gets reported.
// The last two rows differ only in b against in_a, which moves the report from the free b to the
// misplaced r.
TEST(CheckTheory, FreeSymbolsAnywhereBeforePlacement) {
  expectOutcomes(checkTheory, {
      {"passes both", ex("p", at("p") & ~ex("q", at("q") | ~at("p"))), ""},
      {"misplaced on the left, free on the right",
       (ex("X", ap("in_s", "X")) & ex("p", at("p"))) & at("q"), kFree + "q"},
      {"free inside a nested level", ex("p", ap("in_q", "in_a") | ~ex("r", ap("r", "b"))),
       kFree + "b"},
      {"placement once no symbol is free", ex("p", ap("in_q", "in_a") | ~ex("r", ap("r", "in_a"))),
       misplaced("r")},
  });
}

TEST(CheckTheory, DeepAndLongTheories) {
  runWithLargeStack([] {
    // Each level names the outermost variable: the bound set answers at constant cost.
    const int depth = 100000;
    // Built from the inside out: i counts down, so X0 is bound last and ends up outermost, 99,999
    // levels above X99999.
    Formula nested = ap("in_p", "X0");
    for (int i = depth - 1; i >= 0; --i) {
      std::string x = "X";
      x += std::to_string(i);
      nested = all(x, at("in_p", {"X0", x}) & nested);
    }
    EXPECT_TRUE(checkTheory(nested));

    // The single misplaced quantifier comes after a million valid sentences, so it is reported
    // only if the whole conjunction is walked.
    std::vector<Formula> sentences(1000000, ex("X", ap("in_e", "X")) & ~ex("r", ap("r", "in_a")));
    sentences.push_back(ex("X", ap("in_s", "X")) & ex("p", at("p")));
    EXPECT_EQ(outcome(checkTheory, conj(sentences)), misplaced("p"));
  });
}

}  // namespace
}  // namespace quorbel
