/*
 * Checks the translation of a formula into one gringo program per level, together with the shell
 * scripts that compile and link those programs. The tests climb from the printer state (counter,
 * open levels, variables of each level) through clause splitting and rule text to whole theories
 * and their trans.sh, and end with run.sh and a timed large input. Expectations are exact texts,
 * so blanks, line order and atom numbers are all part of what is pinned. The state tests drive a
 * PrinterState inside a runPrinter callback, where levels must be entered before variables are
 * pushed and emptied of them before being popped. Level files and Tseitin atoms draw on one shared
 * counter, which is why many expected numbers depend on what was printed earlier.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Error.h"
#include "FormulaNotation.h"
#include "PrintGringo.h"
#include "Stack.h"
#include "SystemIO.h"

namespace quorbel {
namespace {

using namespace notation;

// Order and repetitions are kept, because the results are compared as vectors: {"q", "p"} and
// {"p", "q"} are different expectations for a variable stack.
std::vector<Var> vars(std::vector<std::string> names) {
  std::vector<Var> vs;
  for (auto& n : names) vs.emplace_back(n);
  return vs;
}

// Turns a thrown Error into its message, so that a test can compare the wording. Any other
// exception type passes through and fails the test that called it. A normal return gives "(no
// error)", the marker that tests compare against when just the failure matters and not its text.
std::string errorOf(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Error& e) {
    return e.message();
  }
  return "(no error)";
}

// The text that fn appends to a level file: the outermost one, or one nested in it, entered
// first, with the counter then set to counter.
std::string levelText(bool nested, std::int64_t counter,
                      const std::function<void(PrinterState&)>& fn) {
  // The counter has to be set after the levels are entered, since each enterLevel takes a number
  // itself. With nested set, the two levels use 0 and 1, and a counter of 5 then makes the first
  // atom hv_tseitin_5.
  PrinterState state = runPrinter("", [&](PrinterState& s) {
    enterLevel(s);
    if (nested) enterLevel(s);
    s.counter = counter;
    fn(s);
  });
  // The state keeps its files oldest first, so back() is the level entered last. If fn entered a
  // further level, that newer one would be read instead.
  return state.files.back().content;
}

// Keeps the order of the list it is given; with filesNewestFirst, the innermost or latest level
// comes first and trans.sh last.
std::vector<std::string> names(const std::vector<MyFile>& files) {
  std::vector<std::string> result;
  for (const MyFile& f : files) result.push_back(f.name);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Generator state.

TEST(PrinterState, FollowsTheWorkedTrace) {
  using Names = std::vector<std::string>;
  using Lists = std::vector<std::vector<Var>>;
  // Compares the whole observable state at once, so a step that changes something it should leave
  // alone is noticed too. Levels and variable lists are given innermost first, one variable list
  // for each open level.
  auto expect = [](const PrinterState& s, std::int64_t counter, Names files,
                   const std::string& current, Names levels, Lists lists) {
    EXPECT_EQ(s.counter, counter);
    EXPECT_EQ(names(filesNewestFirst(s)), files);
    EXPECT_EQ(s.currentFile, current);
    EXPECT_EQ(levelStackInnermostFirst(s), levels);
    EXPECT_EQ(varStackInnermostFirst(s), lists);
  };
  runPrinter("", [&](PrinterState& s) {
    // The record for trans.sh exists before any level does, and it takes no number from the
    // counter: the first level still becomes 0000.lp.
    expect(s, 0, {"trans.sh"}, "", {}, {});
    EXPECT_EQ(enterLevel(s), "0000.lp");
    // The level stack holds the file to go back to, not the one being written. The outermost level
    // therefore shows "", and its own name appears on the stack only once a nested level is
    // entered.
    expect(s, 1, {"0000.lp", "trans.sh"}, "0000.lp", {""}, {{}});
    pushLevelVar(s, Var("p"));
    expect(s, 1, {"0000.lp", "trans.sh"}, "0000.lp", {""}, {vars({"p"})});
    // The atom takes number 1 from the same counter as the files, so the nested level below is
    // 0002.lp and the counter then stands at 3.
    EXPECT_EQ(freshTseitinVar(s), Var("hv_tseitin_1"));
    EXPECT_TRUE(isTopLevel(s));
    EXPECT_EQ(enterLevel(s), "0002.lp");
    expect(s, 3, {"0002.lp", "0000.lp", "trans.sh"}, "0002.lp", {"0000.lp", ""}, {{}, vars({"p"})});
    EXPECT_FALSE(isTopLevel(s));
    popLevel(s);
    // Popping brings back the enclosing file as the current one, but neither the counter nor the
    // file list goes back. Numbers are thus not used twice within a run, and closed levels remain
    // in the output.
    expect(s, 3, {"0002.lp", "0000.lp", "trans.sh"}, "0000.lp", {""}, {vars({"p"})});
    EXPECT_TRUE(isTopLevel(s));
    // The variable has to go before its level: popLevel stops with an internal error while the
    // level still has variables, as BrokenInvariantsStopTheRun checks.
    popLevelVar(s);
    popLevel(s);
    expect(s, 3, {"0002.lp", "0000.lp", "trans.sh"}, "", {}, {});
  });
}

// The number is padded to four digits as a minimum width, not cut to it: 42 gives 0042.lp, and
// 10000 simply grows to five digits instead of wrapping round.
TEST(PrinterState, NamesLevelFilesByTheCounter) {
  struct Row {
    std::int64_t counter;
    const char* name;
  } rows[] = {
      {0, "0000.lp"}, {7, "0007.lp"}, {42, "0042.lp"}, {9999, "9999.lp"}, {10000, "10000.lp"}};
  for (const Row& r : rows) {
    runPrinter("", [&](PrinterState& s) {
      s.counter = r.counter;
      EXPECT_EQ(newLevelFile(s), r.name);
      EXPECT_EQ(s.counter, r.counter + 1);
    });
  }
  // Tseitin atoms drawn in the outermost level push the next level's number on.
  runPrinter("", [](PrinterState& s) {
    enterLevel(s);
    EXPECT_EQ(freshTseitinVar(s), Var("hv_tseitin_1"));
    EXPECT_EQ(freshTseitinVar(s), Var("hv_tseitin_2"));
    EXPECT_EQ(enterLevel(s), "0003.lp");
  });
}

// Pins where appended text lands as levels open and close: in the current level's record, in
// trans.sh, or nowhere when no level is open. The text of an enclosing level goes on where it
// stopped, so "a" and "b" meet as "ab" although "x" was written to the nested level in between.
TEST(PrinterState, AppendsReachOnlyTheirRecord) {
  PrinterState s = runPrinter("", [](PrinterState& s) {
    appendToCurrentFile(s, "dropped");  // no level open yet
    enterLevel(s);
    appendToCurrentFile(s, "a");
    appendToCurrentFile(s, "");
    appendToTransScript(s, "T");
    enterLevel(s);
    appendToCurrentFile(s, "x");
    popLevel(s);
    appendToCurrentFile(s, "b");
    // Five more levels put newer records behind the two under test, so an append or lookup that
    // went by position at the end of the list instead of by record would show up.
    for (int i = 0; i < 5; ++i) {
      enterLevel(s);
      popLevel(s);
    }
    popLevel(s);
    appendToCurrentFile(s, "dropped");  // no level open any more
  });
  std::vector<MyFile> files = filesNewestFirst(s);
  // The count is trans.sh, 0000.lp, 0001.lp and the five from the loop. Newest first, the loop's
  // levels fill indexes 0 to 4, which puts 0001.lp at 5, 0000.lp at 6 and trans.sh at 7.
  ASSERT_EQ(files.size(), 8u);
  EXPECT_EQ(files.back().name, "trans.sh");
  EXPECT_EQ(files[5], (MyFile{"0001.lp", "x"}));
  EXPECT_EQ(files[6], (MyFile{"0000.lp", "ab"}));
  // Every closed nested level added its block behind the "T".
  EXPECT_TRUE(files.back().content.starts_with("T\n#Add 0001.lp as a propagator to 0000.lp\n"));
}

TEST(PrinterState, LevelTextsOfManyPartsComeBackWhole) {
  // Well past the size at which a level's text is kept in parts, with a nested level in between
  // and an enclosing level going on after it; trans.sh, which deep nesting makes large, likewise.
  std::string outer, inner, script;
  // The expected texts are collected beside the appends in plain strings, so the comparison does
  // not depend on how the printer stores its parts.
  PrinterState state = runPrinter("", [&](PrinterState& s) {
    enterLevel(s);
    for (int i = 0; i < 6'000'000; ++i) {
      std::string line = "p(" + std::to_string(i) + ").\n";
      appendToCurrentFile(s, line);
      outer += line;
      std::string block = "T";
      block += std::to_string(i);
      block += '\n';
      appendToTransScript(s, block);
      script += block;
      // The nested level opens halfway, after the outer line and the script block for this i have
      // been appended. Its linking block therefore has to come right behind "T3000000" in the
      // script.
      if (i == 3'000'000) {
        enterLevel(s);
        for (int j = 0; j < 3'000'000; ++j) {
          std::string nested = "q(" + std::to_string(j) + ").\n";
          appendToCurrentFile(s, nested);
          inner += nested;
        }
        popLevel(s);
        // popLevel writes this block into the script by itself, so the expected script has to be
        // extended by hand. No variables were pushed, hence there are no options between
        // "$emptyfile" and the redirection.
        script +=
            "\n#Add 0001.lp as a propagator to 0000.lp\n"
            "cp 0000.lp.cnf 0000.lp.cnf.tmp \n"
            "\"$linker\" 0000.lp.cnf.tmp 0001.lp.cnf \"$emptyfile\" > 0000.lp.cnf\n"
            "rm 0000.lp.cnf.tmp\n";
      }
    }
    popLevel(s);
    // Runs after the last level is closed, when every linking block has been appended. It sets the
    // header and the compile lines before the collected script and the footer after it, as the
    // expected text below is put together.
    finishTransScript(s);
  });
  // No part may be left over once the run has ended: each has been joined into the record it
  // belongs to, so the contents below can be read directly.
  EXPECT_TRUE(state.heldParts.empty());
  ASSERT_EQ(state.files.size(), 3u);
  EXPECT_TRUE(state.files[1].content == outer);
  EXPECT_TRUE(state.files[2].content == inner);
  // Compile lines go from the newest file to the oldest, while the linking blocks come in the
  // order in which the levels were closed.
  std::string compileSection =
      "cat 0001.lp \"$instance\" | gringo | plinvar > 0001.lp.cnf\n"
      "cat 0000.lp \"$instance\" | gringo | plinvar > 0000.lp.cnf\n";
  // Compared by truth only: a failing == of texts this large would print them whole.
  const std::string& content = state.files[0].content;
  std::string expected = transScriptHeader + compileSection + script + transScriptFooter;
  EXPECT_TRUE(content == expected);
}

// The append changes a record only if the names are equal as a whole, with case counting. A longer
// name that merely begins with the wanted one, such as a.lpx, comes back unchanged.
TEST(PrinterState, AppendToFileMatchesTheWholeName) {
  EXPECT_EQ(appendToFile("a.lp", "x", MyFile{"a.lp", "1"}), (MyFile{"a.lp", "1x"}));
  EXPECT_EQ(appendToFile("a.lp", "x", MyFile{"a.lpx", "1"}), (MyFile{"a.lpx", "1"}));
  EXPECT_EQ(appendToFile("a.lp", "x", MyFile{"A.lp", "1"}), (MyFile{"A.lp", "1"}));
}

// Names carry the directory from the moment they are made, so enterLevel already returns
// "out/0000.lp". A slash is put in only where it is needed: "" adds none, and "out/" does not get
// a second one.
TEST(PrinterState, DirectoryPrefixesEveryName) {
  PrinterState s = runPrinter("out", [](PrinterState& s) {
    EXPECT_EQ(enterLevel(s), "out/0000.lp");
    appendToTransScript(s, "T");
    appendToCurrentFile(s, "L");
  });
  EXPECT_EQ(filesNewestFirst(s),
            (std::vector<MyFile>{{"out/0000.lp", "L"}, {"out/trans.sh", "T"}}));
  EXPECT_EQ(transScriptPath(""), "trans.sh");
  EXPECT_EQ(transScriptPath("out/"), "out/trans.sh");
}

TEST(PrinterState, LevelVariablesCloseInReverseOrder) {
  runPrinter("", [](PrinterState& s) {
    enterLevel(s);
    pushLevelVar(s, Var("p"));
    pushLevelVar(s, Var("q"));
    EXPECT_EQ(varStackInnermostFirst(s), (std::vector<std::vector<Var>>{vars({"q", "p"})}));
    popLevelVar(s);
    EXPECT_EQ(varStackInnermostFirst(s), (std::vector<std::vector<Var>>{vars({"p"})}));
    popLevelVar(s);
    // With both variables gone the level is still open, so one empty list remains. That differs
    // from an empty stack, which would mean no level at all.
    EXPECT_EQ(varStackInnermostFirst(s), (std::vector<std::vector<Var>>{{}}));
  });
}

// Operations called in a state that does not allow them have to throw and not carry on with a
// damaged stack. Variable operations and isTopLevel need an open level, popLevelVar needs a
// variable in the innermost one, and popLevel needs an open level whose variables have all been
// popped.
TEST(PrinterState, BrokenInvariantsStopTheRun) {
  auto inState = [](const std::function<void(PrinterState&)>& fn) {
    return errorOf([&] { runPrinter("", fn); });
  };
  EXPECT_NE(inState([](PrinterState& s) { pushLevelVar(s, Var("p")); }), "(no error)");
  EXPECT_NE(inState([](PrinterState& s) { popLevelVar(s); }), "(no error)");
  EXPECT_NE(inState([](PrinterState& s) { isTopLevel(s); }), "(no error)");
  EXPECT_NE(inState([](PrinterState& s) {
              enterLevel(s);
              popLevelVar(s);
            }),
            "(no error)");
  EXPECT_EQ(inState([](PrinterState& s) {
              enterLevel(s);
              pushLevelVar(s, Var("p"));
              popLevel(s);
            }),
            "ERROR: Internal error in level popping");
  EXPECT_EQ(inState([](PrinterState& s) { popLevel(s); }),
            "ERROR: Internal error in level popping");
}

// ---------------------------------------------------------------------------------------------
// Clause splitting.

TEST(ClauseSplitting, TakesPrefixAndInputLiterals) {
  Formula pX = at("p", {"X"}), qX = at("q", {"X"}), rX = at("r", {"X"});
  Formula inaX = at("in_a", {"X"}), inbX = at("in_b", {"X"});
  // Each row names the splitting function it exercises. Literals over input symbols are taken out
  // in leaf order, whichever way the chain leans. From a disjunction they come as complements,
  // because they move from a rule's head to its body: in_a(X) | q(X) becomes q(X) under the
  // condition ~in_a(X). From a conjunction they come unchanged, as conditions. If nothing is left,
  // the rest is the neutral constant: false for a disjunction, true for a conjunction.
  struct Row {
    const char* name;
    Split (*split)(const Formula&);
    Formula f;
    std::vector<Var> vars;
    std::vector<Formula> literals;
    Formula rest;
  } rows[] = {
      {"fix: universal left in the chain is peeled by a later pass",
       splitForallFix,
       all("X", inaX | all("Y", ~at("in_b", {"Y"}) | at("p", {"X", "Y"}))),
       vars({"X", "Y"}),
       {~inaX, at("in_b", {"Y"})},
       at("p", {"X", "Y"})},
      {"disjunction: complements in leaf order",
       splitDisjunction,
       (inaX | qX) | (~inbX | rX),
       {},
       {~inaX, inbX},
       qX | rX},
      {"disjunction: literal last",
       splitDisjunction,
       ~pX | at("in_e", {"X"}),
       {},
       {~at("in_e", {"X"})},
       ~pX},
      {"exists-conjunction: prefix and conditions",
       splitExistsConjunction,
       ex("Y", ex("Z", at("in_e", {"Y", "Z"}) & (at("p", {"Y"}) & ~at("in_f", {"Z"})))),
       vars({"Y", "Z"}),
       {at("in_e", {"Y", "Z"}), ~at("in_f", {"Z"})},
       at("p", {"Y"})},
      {"conjunction: all taken",
       splitConjunction,
       inaX & at("In_b", {"X"}),
       {},
       {inaX, at("In_b", {"X"})},
       TrueF()},
      {"disjunction: all taken", splitDisjunction, inaX | ~inbX, {}, {~inaX, inbX}, FalseF()},
      {"fix: nothing to take", splitForallFix, ~pX | qX, {}, {}, ~pX | qX},
      {"fix: a constant goes in a second pass", splitForallFix, pX | FalseF(), {}, {}, pX},
      {"disjunction: true absorbs", splitDisjunction, pX | TrueF(), {}, {}, TrueF()},
      {"conjunction: literal taken before false",
       splitConjunction,
       inaX & FalseF(),
       {},
       {inaX},
       FalseF()},
      {"exists-conjunction: universal stays",
       splitExistsConjunction,
       all("X", pX),
       {},
       {},
       all("X", pX)},
      {"forall-disjunction: existential stays",
       splitForallDisjunction,
       ex("X", pX),
       {},
       {},
       ex("X", pX)},
      {"exists-conjunction: no universal below the prefix",
       splitExistsConjunction,
       ex("X", all("Y", inaX & at("p", {"Y"}))),
       vars({"X"}),
       {},
       all("Y", inaX & at("p", {"Y"}))},
      {"forall-disjunction: second-order variable peeled too",
       splitForallDisjunction,
       all("p", at("in_a") | at("p")),
       vars({"p"}),
       {~at("in_a")},
       at("p")},
      {"conjunction: a disjunction member stays whole",
       splitConjunction,
       (inaX | qX) & inbX,
       {},
       {inbX},
       inaX | qX},
      {"disjunction: only in_ and In_ begin input symbols",
       splitDisjunction,
       at("in") | (at("inx") | (at("IN_a") | at("In_a"))),
       {},
       {~at("In_a")},
       at("in") | (at("inx") | at("IN_a"))},
      {"disjunction: right-nested leaf order",
       splitDisjunction,
       at("in_a") | (at("in_b") | at("in_flag")),
       {},
       {~at("in_a"), ~at("in_b"), ~at("in_flag")},
       FalseF()},
      {"disjunction: left-nested leaf order",
       splitDisjunction,
       (at("in_a") | at("in_b")) | at("in_flag"),
       {},
       {~at("in_a"), ~at("in_b"), ~at("in_flag")},
       FalseF()},
      {"conjunction: a negated non-atom stays",
       splitConjunction,
       ~(~inaX) & inbX,
       {},
       {inbX},
       ~(~inaX)},
  };
  for (const Row& r : rows) {
    // All three parts are checked, since a literal moved to the wrong place would change the
    // meaning of the rule even when the rest looks right.
    Split s = r.split(r.f);
    EXPECT_EQ(s.vars, r.vars) << r.name;
    EXPECT_EQ(s.literals, r.literals) << r.name;
    EXPECT_EQ(s.rest, r.rest) << r.name << ": " << showFormula(s.rest);
  }
}

// ---------------------------------------------------------------------------------------------
// Rule text.

TEST(RuleText, HelpersWriteTheirPieces) {
  EXPECT_EQ(joinWithBar({}), "");
  EXPECT_EQ(joinWithBar({"a"}), "a");
  EXPECT_EQ(joinWithBar({"a", " - b", "c"}), "a |  - b | c");
  // Negation here works on text, not on formulas. A leading " -" is cut off, and anything else
  // gets " - " in front. So " - p(X)" becomes " p(X)", keeping the blank after the sign, and this
  // is where the double blanks in expected rules such as " - hv_tseitin_1(X) |  p(X)" come from.
  // "- p(X)" has no leading blank, so it counts as unsigned and gets a second sign.
  struct Negation {
    const char* text;
    const char* negated;
  } negations[] = {{" - p(X)", " p(X)"}, {"p(X)", " - p(X)"}, {"true", " - true"},
                   {"", " - "},          {" -x", "x"},        {"- p(X)", " - - p(X)"}};
  for (const Negation& n : negations) EXPECT_EQ(negateText(n.text), n.negated) << n.text;

  Formula inaX = at("in_a", {"X"});
  // A body is flattened in leaf order whatever the nesting, and a negated input atom is written
  // with "not". An atom without arguments still gets its parentheses.
  EXPECT_EQ(printBody(inaX & (~at("in_b", {"X", "Y"}) & at("in_c"))),
            "in_a(X) , not in_b(X, Y) , in_c()");
  EXPECT_EQ(printBody((inaX & TrueF()) & FalseF()), "in_a(X) , true , false");
  EXPECT_EQ(printHeadLiteral(at("p")), "p()");
  EXPECT_EQ(printHeadLiteral(~at("p", {"X"})), " - p(X)");
  EXPECT_EQ(printHeadLiteral(TrueF()), "true");
  EXPECT_EQ(printHeadLiteral(FalseF()), "false");
  EXPECT_EQ(printConditions({}), "");
  // Each condition brings its own " : ", so an empty list adds nothing to the head literal. The
  // rule end likewise leaves out ":-" when there are no body literals.
  EXPECT_EQ(printConditions({inaX, ~at("in_b", {"X"})}), " : in_a(X) : not in_b(X)");
  EXPECT_EQ(printRuleEnd({}), ".\n");
  EXPECT_EQ(printRuleEnd({inaX, ~at("in_b", {"X"})}), " :- in_a(X) , not in_b(X).\n");
}

TEST(RuleText, UnprintableFormulasStopTheRun) {
  Formula pq = (at("p") | at("q"));
  // The message shows the part that could not be printed, not the whole argument: here it is the
  // disjunction under the negation, without the in_a() beside it.
  EXPECT_EQ(errorOf([&] { printBody(at("in_a") & ~pq); }),
            "ERROR: printing the following formula as gringo body: p() | q()");
  EXPECT_EQ(errorOf([&] { printBody(ex("X", at("in_a", {"X"}))); }),
            "ERROR: printing the following formula as gringo body: ? X: in_a(X)");
  EXPECT_EQ(errorOf([&] { printHeadLiteral(~(~at("p"))); }),
            "ERROR: printing the following formula as gringo head literal: ~ ( ~ p() )");
  EXPECT_EQ(errorOf([&] { printHeadLiteral(pq); }),
            "ERROR: printing the following formula as gringo head literal: p() | q()");
}

// ---------------------------------------------------------------------------------------------
// Rule printing.

TEST(RulePrinting, WritesClausesAsRules) {
  Formula pX = at("p", {"X"}), qX = at("q", {"X"}), rX = at("r", {"X"});
  Formula indX = at("in_d", {"X"}), inaX = at("in_a", {"X"}), inbX = at("in_b", {"X"});
  // Follows clauses from formula to rule text. Input literals go to the body as complements, so
  // ~in_d(X) | p(X) gives "p(X) :- in_d(X)." and a clause with nothing else gets the head false. A
  // conjunction that is the whole remaining head is split into one rule per conjunct, each with
  // the same body. A conjunction beside another disjunct cannot be split that way, so it gets a
  // Tseitin atom, whose defining rules are written before the rule that uses it (row 11). A head
  // containing true needs no rule.
  struct Row {
    const char* name;
    Formula clause;
    const char* text;
  } rows[] = {
      {"1", all("X", ~indX | pX), "p(X) :- in_d(X).\n"},
      {"2", all("X", indX | pX), "p(X) :- not in_d(X).\n"},
      {"3", all("X", (~indX | ~pX) | qX), " - p(X) | q(X) :- in_d(X).\n"},
      {"4", all("X", ~inaX | ~inbX), "false :- in_a(X) , in_b(X).\n"},
      {"5", all("X", (~indX | qX) | ex("Y", at("in_e", {"X", "Y"}) & at("r", {"X", "Y"}))),
       "q(X) | r(X, Y) : in_e(X, Y) :- in_d(X).\n"},
      {"6", ex("X", indX & pX), "p(X) : in_d(X).\n"},
      {"7", all("X", ~indX | (pX & qX)), "p(X) :- in_d(X).\nq(X) :- in_d(X).\n"},
      {"8", all("X", (~inaX | ~inbX) | (pX & qX)),
       "p(X) :- in_a(X) , in_b(X).\nq(X) :- in_a(X) , in_b(X).\n"},
      {"9", all("X", pX & qX), "p(X).\nq(X).\n"},
      {"10, true head", all("X", ~indX | TrueF()), ""},
      {"10, conditions only", all("X", ~indX | ex("Y", at("in_e", {"X", "Y"}) & at("in_f", {"Y"}))),
       "true : in_e(X, Y) : in_f(Y) :- in_d(X).\n"},
      {"11", all("X", (~indX | rX) | (pX & qX)),
       "hv_tseitin_1(X) |  - p(X) |  - q(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  p(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  q(X) :- in_d(X).\n"
       "r(X) | hv_tseitin_1(X) :- in_d(X).\n"},
      {"a conjunction of input literals keeps the other disjunct", all("X", pX | (inaX & inbX)),
       "p(X) | true : in_a(X) : in_b(X).\n"},
      {"a true disjunct drops the rule but not the definitions",
       all("X", (~indX | (pX & qX)) | ex("Y", TrueF())),
       "hv_tseitin_1(X) |  - p(X) |  - q(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  p(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  q(X) :- in_d(X).\n"},
      {"atom without arguments", at("p"), "p().\n"},
      {"negated condition", ex("X", ~indX & pX), "p(X) : not in_d(X).\n"},
      {"negated first head literal", all("X", ~pX | ~qX), " - p(X) |  - q(X).\n"},
      {"nested conjunctions split left to right", all("X", ~indX | ((pX & qX) & rX)),
       "p(X) :- in_d(X).\nq(X) :- in_d(X).\nr(X) :- in_d(X).\n"},
      {"conjunct with its own universal and literals",
       all("X", ~indX | (pX & all("Y", ~at("in_e", {"Y"}) | at("s", {"X", "Y"})))),
       "p(X) :- in_d(X).\ns(X, Y) :- in_d(X) , in_e(Y).\n"},
  };
  for (const Row& r : rows) {
    // Runs at the outermost level with the counter at 1, so the first Tseitin atom of a row is
    // hv_tseitin_1 and its definition is written in both directions. Each row gets a fresh state,
    // which keeps the numbers independent of the row order.
    EXPECT_EQ(levelText(false, 1, [&](PrinterState& s) { printRule(s, r.clause); }), r.text)
        << r.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Tseitin definitions.

TEST(TseitinDefinitions, DefineConnectivesByLevel) {
  Formula pX = at("p", {"X"}), qX = at("q", {"X"}), fX = at("in_f", {"X"}), eX = at("in_e", {"X"});
  // The variables become the arguments of a new atom, and the literals are added to the body of
  // every defining rule. Without the context, as in the rows with RuleContext{}, the atom has no
  // arguments and the rules have no body apart from input operands.
  RuleContext ctx{vars({"X"}), {at("in_d", {"X"})}};
  // At the outermost level the atom is made equivalent to its formula. In a nested level only the
  // direction from atom to formula is written: p(X) & q(X) then gives two rules instead of three.
  // Literals and constants need no atom and write no lines. An atom's number is drawn before those
  // of its operands, but the operands' rules are written first: with the counter at 5 the outer
  // atom is 5 and the inner one 6, yet the lines for 6 lead.
  struct Row {
    const char* name;
    Formula f;
    RuleContext ctx;
    bool nested;
    std::int64_t counter;
    const char* head;
    const char* lines;
  } rows[] = {
      {"literal", ~pX, ctx, false, 1, " - p(X)", ""},
      {"constant", TrueF(), ctx, false, 1, "true", ""},
      {"conjunction, outermost", pX & qX, ctx, false, 1, "hv_tseitin_1(X)",
       "hv_tseitin_1(X) |  - p(X) |  - q(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  p(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) |  q(X) :- in_d(X).\n"},
      {"conjunction, nested", pX & qX, ctx, true, 5, "hv_tseitin_5(X)",
       " - hv_tseitin_5(X) | p(X) :- in_d(X).\n"
       " - hv_tseitin_5(X) | q(X) :- in_d(X).\n"},
      {"disjunction, nested", pX | qX, ctx, true, 5, "hv_tseitin_5(X)",
       " - hv_tseitin_5(X) | p(X) | q(X) :- in_d(X).\n"},
      {"no variables", at("p") & at("q"), RuleContext{}, false, 1, "hv_tseitin_1()",
       "hv_tseitin_1() |  - p() |  - q().\n"
       " - hv_tseitin_1() |  p().\n"
       " - hv_tseitin_1() |  q().\n"},
      {"constant operands", TrueF() | FalseF(), ctx, false, 1, "hv_tseitin_1(X)",
       " - hv_tseitin_1(X) | true | false :- in_d(X).\n"
       "hv_tseitin_1(X) |  - true :- in_d(X).\n"
       "hv_tseitin_1(X) |  - false :- in_d(X).\n"},
      {"negated operand", ~pX | qX, ctx, false, 1, "hv_tseitin_1(X)",
       " - hv_tseitin_1(X) |  - p(X) | q(X) :- in_d(X).\n"
       "hv_tseitin_1(X) |  p(X) :- in_d(X).\n"
       "hv_tseitin_1(X) |  - q(X) :- in_d(X).\n"},
      {"inner atoms first", pX | (qX & at("r", {"X"})), ctx, true, 5, "hv_tseitin_5(X)",
       " - hv_tseitin_6(X) | q(X) :- in_d(X).\n"
       " - hv_tseitin_6(X) | r(X) :- in_d(X).\n"
       " - hv_tseitin_5(X) | p(X) | hv_tseitin_6(X) :- in_d(X).\n"},
      // The instance fixes the input symbols, so a defining rule takes an input operand into its
      // body as the complement of the head literal it would have been.
      {"input operand", fX | pX, ctx, false, 1, "hv_tseitin_1(X)",
       " - hv_tseitin_1(X) | p(X) :- not in_f(X) , in_d(X).\n"
       "hv_tseitin_1(X) :- in_f(X) , in_d(X).\n"
       "hv_tseitin_1(X) |  - p(X) :- in_d(X).\n"},
      {"negated input operand", ~fX | pX, ctx, false, 1, "hv_tseitin_1(X)",
       " - hv_tseitin_1(X) | p(X) :- in_f(X) , in_d(X).\n"
       "hv_tseitin_1(X) :- not in_f(X) , in_d(X).\n"
       "hv_tseitin_1(X) |  - p(X) :- in_d(X).\n"},
      {"input operand through a conjunction", pX & fX, ctx, false, 1, "hv_tseitin_1(X)",
       "hv_tseitin_1(X) |  - p(X) :- in_f(X) , in_d(X).\n"
       " - hv_tseitin_1(X) |  p(X) :- in_d(X).\n"
       " - hv_tseitin_1(X) :- not in_f(X) , in_d(X).\n"},
      {"input operands, nested", fX | ~eX, ctx, true, 5, "hv_tseitin_5(X)",
       " - hv_tseitin_5(X) :- not in_f(X) , in_e(X) , in_d(X).\n"},
      {"input operand, nested backward", pX & fX, ctx, true, 5, "hv_tseitin_5(X)",
       " - hv_tseitin_5(X) | p(X) :- in_d(X).\n"
       " - hv_tseitin_5(X) :- not in_f(X) , in_d(X).\n"},
      {"input operand, no body literals", at("in_a") | at("p"), RuleContext{}, false, 1,
       "hv_tseitin_1()",
       " - hv_tseitin_1() | p() :- not in_a().\n"
       "hv_tseitin_1() :- in_a().\n"
       "hv_tseitin_1() |  - p().\n"},
  };
  for (const Row& r : rows) {
    std::string head;
    std::string text = levelText(r.nested, r.counter, [&](PrinterState& s) {
      // printHeadFormula returns the head text and writes just the defining rules to the level.
      // The head therefore has to be carried out of the callback separately and is checked on its
      // own.
      HeadResult h = printHeadFormula(s, r.f, r.ctx);
      head = h.text;
    });
    EXPECT_EQ(head, r.head) << r.name;
    EXPECT_EQ(text, r.lines) << r.name;
  }
}

// These go through the normal form of negated quantifiers and conjunctions.
TEST(TseitinDefinitions, QuantifiedOperandsGoThroughNormalForm) {
  // The conjunction contains a universal, which needs an atom of its own besides the one for the
  // conjunction.
  Formula clause =
      all("X", (~at("in_d", {"X"}) | at("r", {"X"})) |
                   (at("q", {"X"}) & all("Y", ~at("in_e", {"Y"}) | at("s", {"X", "Y"}))));
  auto print = [&](PrinterState& s) { printRule(s, clause); };
  // For the equivalence, hv_tseitin_2(X) stands for the negated universal, that is, for some Y
  // having in_e(Y) and not s(X, Y). This is why it appears unnegated beside " - q(X)" and negated
  // in the rule that hv_tseitin_1(X) implies.
  EXPECT_EQ(levelText(false, 1, print),
            "s(X, Y) | hv_tseitin_2(X) :- in_e(Y) , in_d(X).\n"
            " - hv_tseitin_2(X) |  - s(X, Y) : in_e(Y) :- in_d(X).\n"
            "hv_tseitin_1(X) |  - q(X) | hv_tseitin_2(X) :- in_d(X).\n"
            " - hv_tseitin_1(X) |  q(X) :- in_d(X).\n"
            " - hv_tseitin_1(X) |  - hv_tseitin_2(X) :- in_d(X).\n"
            "r(X) | hv_tseitin_1(X) :- in_d(X).\n");
  // Nested, only one direction is needed, so hv_tseitin_6(X) stands for the universal itself: if
  // it holds, s(X, Y) holds for every Y with in_e(Y). Its sign is thus the opposite of that of
  // hv_tseitin_2(X) above.
  EXPECT_EQ(levelText(true, 5, print),
            "s(X, Y) |  - hv_tseitin_6(X) :- in_e(Y) , in_d(X).\n"
            " - hv_tseitin_5(X) | q(X) :- in_d(X).\n"
            " - hv_tseitin_5(X) | hv_tseitin_6(X) :- in_d(X).\n"
            "r(X) | hv_tseitin_5(X) :- in_d(X).\n");
}

TEST(TseitinDefinitions, NumbersSkipLevelFiles) {
  PrinterState s = runPrinter("", [](PrinterState& s) {
    enterLevel(s);
    enterLevel(s);
    popLevel(s);
    printRule(s, all("X", at("r", {"X"}) | (at("p", {"X"}) & at("q", {"X"}))));
  });
  // Index 1 is 0000.lp, behind trans.sh at 0. The two levels used numbers 0 and 1, so the atom is
  // number 2 although it is the first one drawn and is written into 0000.lp.
  EXPECT_TRUE(s.files[1].content.starts_with("hv_tseitin_2(X) |")) << s.files[1].content;
}

TEST(TseitinDefinitions, NegatedLevelUnderAnExistentialIsNotImplemented) {
  // Below the existential over X stands a negated quantifier over the predicate q. The printer has
  // drawn an atom for it but has no rules to define it with, so it has to stop rather than leave
  // the atom undefined.
  Formula clause = ex("X", at("in_a", {"X"}) & ~ex("q", all("Y", at("q", {"Y"}))));
  EXPECT_EQ(errorOf([&] { levelText(false, 1, [&](PrinterState& s) { printRule(s, clause); }); }),
            "ERROR: Not yet implemented: equivalence printing for hv_tseitin_1(X) AND "
            "~ ( ? q: ! Y: q(Y) )");
}

// ---------------------------------------------------------------------------------------------
// Level programs and trans.sh.

std::vector<MyFile> generate(const Formula& theory) {
  // Printing has to come before finishTransScript, because the compile lines are made from the
  // files that exist by then. The result is newest first, with trans.sh last.
  return filesNewestFirst(runPrinter("", [&](PrinterState& s) {
    printTopLevel(s, theory);
    finishTransScript(s);
  }));
}

const std::string kHeader = transScriptHeader;
const std::string kFooter = transScriptFooter;
// Spells out the expected compile line without quoting, which fits the file names used here:
// letters, digits and dots mean nothing special to the shell.
std::string compile(const std::string& n) {
  return "cat " + n + " \"$instance\" | gringo | plinvar > " + n + ".cnf\n";
}

TEST(LevelPrograms, WritesTheWorkedExample) {
  Formula c1 = all("X", ~at("in_d", {"X"}) | at("p", {"X"}));
  // The nested formula already names p_pt, and the printer passes that name through unchanged. The
  // connection to p of the outer level is made by the linker options "-u p p_pt -l p p_ct" in the
  // script checked below.
  Formula n = ~ex("q", all("Y", ~at("p_pt", {"Y"}) | at("q", {"Y"})));
  Formula c3 = all("Z", ~at("p", {"Z"}) | at("in_e", {"Z"}));
  std::vector<MyFile> files = generate(ex("p", (c1 & n) & c3));
  ASSERT_EQ(names(files), (std::vector<std::string>{"0001.lp", "0000.lp", "trans.sh"}));
  EXPECT_EQ(files[0].content,
            "% EXISTS q: (q_ct, q_pt) = (LOWER, UPPER) \n"
            "- false.\n"
            "true.\n"
            " - p_pt(Y) | q(Y).\n");
  // The line for the nested level stands where the negated conjunct stood, between the rules of
  // its neighbours. In the last rule in_e(Z) was a positive disjunct, so it enters the body as
  // "not in_e(Z)".
  EXPECT_EQ(files[1].content,
            "% EXISTS p: (p_ct, p_pt) = (LOWER, UPPER) \n"
            "- false.\n"
            "true.\n"
            "p(X) :- in_d(X).\n"
            "% UNSAT FILE:0001.lp\n"
            " - p(Z) :- not in_e(Z).\n");
  EXPECT_EQ(files[2].content, kHeader + compile("0001.lp") + compile("0000.lp") +
                                  "\n#Add 0001.lp as a propagator to 0000.lp\n"
                                  "cp 0000.lp.cnf 0000.lp.cnf.tmp \n"
                                  "\"$linker\" 0000.lp.cnf.tmp 0001.lp.cnf \"$emptyfile\" "
                                  "-u p p_pt -l p p_ct > 0000.lp.cnf\n"
                                  "rm 0000.lp.cnf.tmp\n" +
                                  kFooter);
}

TEST(LevelPrograms, LinksThreeLevelsInClosingOrder) {
  std::vector<MyFile> files = generate(ex("p", ~ex("q", ~ex("r", TrueF()))));
  ASSERT_EQ(names(files), (std::vector<std::string>{"0002.lp", "0001.lp", "0000.lp", "trans.sh"}));
  // Levels are linked as they close, innermost first: 0002.lp is added to 0001.lp before 0001.lp
  // is added to 0000.lp, so the last step already takes in the result of the first. For 0002.lp
  // the parent's own variable q is mapped to its _pt and _ct names, while p, from further out, is
  // passed on under names it already has.
  EXPECT_EQ(files[3].content,
            "#!/bin/bash\n"
            "#Shell script generated by quorbel. Should be ran from wihtin the directory in which "
            "this file resides with first argument: the vtr linker; second argumetn: an instance "
            "file. \n"
            "#Generates an extendended dimacs file to be used only by vantrel (since the comments "
            "contain important directions for the solver)\n"
            "set -e -o pipefail\n"
            "linker=$1\n"
            "instance=$2\n"
            "emptyfile=`mktemp`\n"
            "trap 'rm -f -- \"$emptyfile\"' EXIT\n"
            "\n"
            "#Compile each of the lp files into a cnf file.\n"
            "cat 0002.lp \"$instance\" | gringo | plinvar > 0002.lp.cnf\n"
            "cat 0001.lp \"$instance\" | gringo | plinvar > 0001.lp.cnf\n"
            "cat 0000.lp \"$instance\" | gringo | plinvar > 0000.lp.cnf\n"
            "\n"
            "#Add 0002.lp as a propagator to 0001.lp\n"
            "cp 0001.lp.cnf 0001.lp.cnf.tmp \n"
            "\"$linker\" 0001.lp.cnf.tmp 0002.lp.cnf \"$emptyfile\" -u q q_pt -l q q_ct "
            "-u p_pt p_pt -u p_ct p_ct > 0001.lp.cnf\n"
            "rm 0001.lp.cnf.tmp\n"
            "\n"
            "#Add 0001.lp as a propagator to 0000.lp\n"
            "cp 0000.lp.cnf 0000.lp.cnf.tmp \n"
            "\"$linker\" 0000.lp.cnf.tmp 0001.lp.cnf \"$emptyfile\" -u p p_pt -l p p_ct "
            "> 0000.lp.cnf\n"
            "rm 0000.lp.cnf.tmp\n"
            "\n"
            "#Output the final result\n"
            "cat 0000.lp.cnf\n"
            "\n");
  EXPECT_EQ(files[1].content,
            "% EXISTS q: (q_ct, q_pt) = (LOWER, UPPER) \n- false.\ntrue.\n% UNSAT FILE:0002.lp\n");
}

TEST(LevelPrograms, LaysOutPrefixFactsAndClauses) {
  const std::string facts = truthFactsText();
  Formula inner = ~ex("s", at("s", {"in_a"}));
  // Fixes the layout of a level file: one comment per prefix variable in prefix order, then the
  // truth facts, then rules and nested-level lines in the order of the conjunction. The row with a
  // first-order existential after the prefix expects its single rule directly after the comment,
  // without the facts.
  struct Row {
    const char* name;
    Formula theory;
    std::vector<std::string> levels;  // newest first
  } rows[] = {
      {"empty theory", TrueF(), {facts}},
      {"no prefix",
       all("X", ~at("in_d", {"X"}) | at("in_e", {"X"})),
       {facts + "false :- in_d(X) , not in_e(X).\n"}},
      {"two prefix variables",
       ex("p", ex("r", at("p", {"in_a"}) & at("r", {"in_a"}))),
       {existsComment(Var("p")) + existsComment(Var("r")) + facts + "p(in_a).\nr(in_a).\n"}},
      {"first-order existential after the prefix",
       ex("p", ex("X", at("in_e", {"X"}) & at("p", {"X"}))),
       {existsComment(Var("p")) + "p(X) : in_e(X).\n"}},
      {"sibling levels",
       ex("p", inner & (at("p", {"in_a"}) & ~ex("t", at("t", {"in_a"})))),
       {existsComment(Var("t")) + facts + "t(in_a).\n",
        existsComment(Var("s")) + facts + "s(in_a).\n",
        existsComment(Var("p")) + facts +
            "% UNSAT FILE:0001.lp\np(in_a).\n% UNSAT FILE:0002.lp\n"}},
      {"a matrix that is one disjunction",
       ex("p", at("p", {"in_a"}) | at("in_b")),
       {existsComment(Var("p")) + facts + "p(in_a) :- not in_b().\n"}},
  };
  for (const Row& r : rows) {
    std::vector<MyFile> files = generate(r.theory);
    // The extra file is trans.sh. It comes last, so the level texts can be compared index by
    // index.
    ASSERT_EQ(files.size(), r.levels.size() + 1) << r.name;
    for (std::size_t i = 0; i < r.levels.size(); ++i) {
      EXPECT_EQ(files[i].content, r.levels[i]) << r.name << ", file " << files[i].name;
    }
  }
  // The two siblings are linked to the outermost level in the order of the conjunction; with no
  // variable in the parent the options are empty.
  std::vector<MyFile> files = generate(~ex("s", at("s", {"in_a"})) & ~ex("t", at("t", {"in_a"})));
  const std::string& script = files.back().content;
  std::size_t first = script.find("#Add 0001.lp as a propagator to 0000.lp");
  std::size_t second = script.find("#Add 0002.lp as a propagator to 0000.lp");
  EXPECT_LT(first, second);
  EXPECT_NE(script.find("0001.lp.cnf \"$emptyfile\" > 0000.lp.cnf\n"), std::string::npos);
}

TEST(LevelPrograms, ATheoryGivenUpPrintsAsOneThatIsShared) {
  // A prefix over chains leaning both ways, with nested levels, members made afresh and members
  // shared between places; given up, the printer lets go of each part as it prints it.
  auto theory = [] {
    // This one formula object is used at several places in the chain, and the finished chain
    // itself is used twice in the result. Parts that are printed must therefore stay intact as
    // long as another place still refers to them.
    Formula shared = all("X", ~at("in_d", {"X"}) | (at("p", {"X"}) & at("q", {"X"})));
    Formula left = shared;
    for (int i = 1; i < 40; ++i) {
      Formula fresh = i % 5 == 0 ? ~ex("s", all("Y", at("s", {"Y"}) | ~at("p", {"Y"})))
                                 : all("X", ~at("in_e", {"X"}) | at("q", {"X"}));
      left = C(left, i % 3 == 0 ? shared : fresh);
    }
    return ex("p", ex("q", C(left, C(at("p", {"in_a"}), C(~ex("t", at("t", {"in_a"})), left)))));
  };
  Formula kept = theory();
  // kept still holds the whole formula while it is printed, whereas the call below passes a
  // temporary that nobody else owns. Both have to give the same files, and printing kept a second
  // time shows that the first run left it unchanged.
  std::vector<MyFile> expected = generate(kept);
  std::vector<MyFile> files = filesNewestFirst(runPrinter("", [&](PrinterState& s) {
    printTopLevel(s, theory());
    finishTransScript(s);
  }));
  EXPECT_EQ(files, expected);
  EXPECT_EQ(generate(kept), expected);
  // Of the chain's members, i = 5, 10, 20, 25 and 35 open a level; 15 and 30 are divisible by 3
  // and use the shared clause instead. The chain is printed twice, giving 10 levels, and ~ex("t",
  // ...), 0000.lp and trans.sh bring the total to 13.
  EXPECT_EQ(files.size(), 13u);
}

TEST(LevelPrograms, TseitinAtomShiftsTheNestedLevelNumber) {
  Formula clause =
      all("X", (~at("in_d", {"X"}) | at("r", {"X"})) | (at("p", {"X"}) & at("q", {"X"})));
  std::vector<MyFile> files = generate(ex("p", clause & ~ex("s", at("s", {"in_a"}))));
  // The outermost level takes 0 and the atom for p(X) & q(X) takes 1, so the nested level is
  // 0002.lp and there is no 0001.lp. The name in the "UNSAT FILE" line has to follow this number.
  ASSERT_EQ(names(files), (std::vector<std::string>{"0002.lp", "0000.lp", "trans.sh"}));
  EXPECT_TRUE(
      files[1].content.ends_with("r(X) | hv_tseitin_1(X) :- in_d(X).\n% UNSAT FILE:0002.lp\n"));
}

TEST(LevelPrograms, PrefixOrderDecidesLinkOrder) {
  std::vector<MyFile> files = generate(ex("p", ex("r", ~ex("s", at("s", {"in_a"})))));
  // The innermost variable comes first in the options: r is bound inside p, so its pair precedes
  // that of p.
  EXPECT_NE(files.back().content.find(
                "\"$emptyfile\" -u r r_pt -l r r_ct -u p p_pt -l p p_ct > 0000.lp.cnf\n"),
            std::string::npos);
}

TEST(LevelPrograms, NegatedFirstOrderExistentialIsUnexpected) {
  // A negated existential over a predicate opens a nested level, but here X is an argument, so no
  // level can stand for it. The message gives the negation alone, without its neighbour in_a().
  EXPECT_EQ(errorOf([] { generate(at("in_a") & ~ex("X", at("in_b", {"X"}))); }),
            "ERROR: Unexpected negation: ~ ( ? X: in_b(X) )");
}

TEST(TransScript, LinkerOptionsAndBlocks) {
  EXPECT_EQ(parentLevelLinkArgs({}), "");
  EXPECT_EQ(outerLevelLinkArgs({}), "");
  EXPECT_EQ(parentLevelLinkArgs(vars({"b", "a"})), " -u b b_pt -l b b_ct -u a a_pt -l a a_ct");
  EXPECT_EQ(outerLevelLinkArgs(vars({"a"})), " -u a_pt a_pt -u a_ct a_ct");
  // The first list holds the parent's variables and the others those of levels further out. An
  // empty list in between adds nothing and does not move the role of parent on to the next list.
  EXPECT_EQ(upperLowerMapping({vars({"q"}), {}, vars({"p"})}),
            " -u q q_pt -l q q_ct -u p_pt p_pt -u p_ct p_ct");
  // One level without variables is valid and gives no options. No level at all is an error, since
  // a linked level needs a parent.
  EXPECT_EQ(upperLowerMapping({{}}), "");
  // The suffix goes inside the quotes, so a name and its _pt and _ct forms each reach the linker
  // as one word.
  EXPECT_EQ(parentLevelLinkArgs(vars({"it's"})),
            " -u 'it'\\''s' 'it'\\''s_pt' -l 'it'\\''s' 'it'\\''s_ct'");
  EXPECT_EQ(errorOf([] { upperLowerMapping({}); }),
            "ERROR: creating upper-lower mapping on empty list");
  EXPECT_EQ(propagatorBlock("10000.lp", "10001.lp", ""),
            "\n#Add 10001.lp as a propagator to 10000.lp\n"
            "cp 10000.lp.cnf 10000.lp.cnf.tmp \n"
            "\"$linker\" 10000.lp.cnf.tmp 10001.lp.cnf \"$emptyfile\" > 10000.lp.cnf\n"
            "rm 10000.lp.cnf.tmp\n");
  // The script is itself among the files, but it is not a program for gringo and gets no compile
  // line, with or without a directory in front of it.
  EXPECT_EQ(compileLine("", MyFile{"trans.sh", "x"}), "");
  EXPECT_EQ(compileLine("out", MyFile{"out/trans.sh", "x"}), "");
  EXPECT_EQ(compileLine("", MyFile{"10000.lp", "x"}), compile("10000.lp"));
}

// Words made only of letters, marks, numbers and harmless punctuation stay as they are, also
// outside ASCII. Other words go into single quotes, within which the shell expands nothing. A
// single quote cannot occur inside such quotes, so the text is closed, an escaped quote added and
// the quotes opened again: it's becomes 'it'\''s'. The empty name stays empty and is not quoted.
TEST(TransScript, ShellWordsQuoteOnlyWhatNeedsIt) {
  struct Row {
    const char* name;
    const char* word;
  } rows[] = {
      {"hv_0_p_pt", "hv_0_p_pt"},
      {"", ""},
      {"a-b+c%d.e/f:g,h=i", "a-b+c%d.e/f:g,h=i"},
      {"\xCE\xB1\xCC\x81\xD9\xA3", "\xCE\xB1\xCC\x81\xD9\xA3"},  // letter, mark, number
      {"my dir", "'my dir'"},
      {"a$b", "'a$b'"},
      {"it's", "'it'\\''s'"},
      {"~", "'~'"},
      {"a*", "'a*'"},
  };
  for (const Row& r : rows) EXPECT_EQ(shellWord(r.name), r.word) << r.name;
}

// ---------------------------------------------------------------------------------------------
// run.sh.

TEST(RunScript, CopiesTheDirectoryIntoATemporaryOne) {
  // Only the copy command depends on the directory; the rest of the script is fixed. Relative
  // paths have to be made absolute before the cd, after which they would point into the temporary
  // directory. A linker given without a slash is left alone, so that it is still looked up in
  // PATH. The text ends without a newline.
  auto expected = [](const std::string& copy) {
    return "#!/bin/bash\n"
           "#Shell script generated by quorbel. Should be ran with first argument: the vtr "
           "linker; second argument: an instance file. \n"
           " \n"
           "linker=$1\n"
           "instance=$2\n"
           "case $linker in /*) ;; */*) linker=$PWD/$linker ;; esac\n"
           "case $instance in /*) ;; *) instance=$PWD/$instance ;; esac\n"
           "tmpdir=`mktemp -d` || exit 1\n"
           "trap 'rm -r -- \"$tmpdir\"' EXIT\n"
           "cd \"$tmpdir\" || exit 1\n" +
           copy + "bash ./trans.sh \"$linker\" \"$instance\"";
  };
  struct Row {
    const char* dir;
    const char* copy;
  } rows[] = {{"/srv/work/out", "cp /srv/work/out/* .\n"},
              {"/", "cp //* .\n"},
              {"/srv/out/", "cp /srv/out//* .\n"},
              {"/srv/my out", "cp '/srv/my out'/* .\n"}};
  for (const Row& r : rows) EXPECT_EQ(runScriptText(r.dir), expected(r.copy)) << r.dir;
}

TEST(RunScript, NamesARelativeDirectoryFromTheWorkingDirectory) {
  std::string cwd = currentDirectory();
  ASSERT_TRUE(cwd.starts_with('/'));
  // If the tests run in the root directory, the path already ends in a slash and a second one
  // would break the comparison.
  std::string slash = cwd == "/" ? "" : "/";
  EXPECT_EQ(absoluteOutputDir("/abs/out"), "/abs/out");
  EXPECT_EQ(absoluteOutputDir("out"), cwd + slash + "out");
  // The path is joined as text and not normalised: trailing slashes and ".." stay as given. An
  // empty argument yields the working directory itself, with no slash added.
  EXPECT_EQ(absoluteOutputDir("out//"), cwd + slash + "out//");
  EXPECT_EQ(absoluteOutputDir("../x"), cwd + slash + "../x");
  EXPECT_EQ(absoluteOutputDir(""), cwd);
}

// ---------------------------------------------------------------------------------------------
// Scale.

TEST(Scale, LargeTheoriesAreTranslatedInLinearTime) {
  // Many clauses in one conjunction, many sibling levels, long rule bodies and heads: every
  // append and every split has to stay constant time per piece of text.
  constexpr int clauses = 200000, levels = 20000, width = 20000;
  auto start = std::chrono::steady_clock::now();
  std::vector<MyFile> files;
  // The formulas are built, printed and destroyed inside the callback, so any deep recursion over
  // these long chains uses the large stack. Only the finished texts leave it.
  runWithLargeStack([&] {
    std::vector<Formula> members;
    for (int i = 0; i < clauses; ++i) {
      members.push_back(all("X", ~at("in_d", {"X"}) | at("p", {"X"})));
    }
    for (int i = 0; i < levels; ++i) members.push_back(~ex("q", at("q", {"in_a"})));
    std::vector<Formula> wide;
    // The negated input atoms come first and all go to the body, while the r(X) atoms remain as
    // the head. A single rule thus gets 20000 head atoms and 20000 body literals.
    for (int i = 0; i < width; ++i) wide.push_back(~at("in_a", {"X"}));
    for (int i = 0; i < width; ++i) wide.push_back(at("r", {"X"}));
    members.push_back(all("X", disj(wide)));
    files = generate(ex("p", conj(members)));
  });
  // One file for each nested level, plus 0000.lp and trans.sh. 0000.lp was made first of the
  // levels, so it is the last but one in the list.
  ASSERT_EQ(files.size(), std::size_t{levels} + 2);
  const std::string& top = files[files.size() - 2].content;
  std::string wideRule;
  for (int i = 0; i < width; ++i) wideRule += i == 0 ? "r(X)" : " | r(X)";
  for (int i = 0; i < width; ++i) wideRule += i == 0 ? " :- in_a(X)" : " , in_a(X)";
  wideRule += ".\n";
  // No clause here needs a Tseitin atom, so the nested levels are numbered 1 to 20000 without
  // gaps, and the last "UNSAT FILE" line names 20000.lp. The wide rule was the last member of the
  // conjunction and has to follow directly after it.
  EXPECT_TRUE(top.ends_with("% UNSAT FILE:" + std::to_string(levels) + ".lp\n" + wideRule));
  EXPECT_EQ(files[0].name, std::to_string(levels) + ".lp");
  auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Far above a linear run even in a sanitizer build on a loaded machine, far below a quadratic
  // one.
  EXPECT_LT(seconds, 120.0);
}

}  // namespace
}  // namespace quorbel
