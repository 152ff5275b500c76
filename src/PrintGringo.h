#pragma once
// The generator of the level programs and of the two scripts, and the writing of the output
// directory.
//
// Every output file except run.sh is built in memory as a MyFile record inside one PrinterState,
// which each generator step receives and updates; only writeOutput touches the file system, after
// the whole generation has run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Formulas.h"

namespace quorbel {

// dir joined with name: a name beginning with "/" stands alone, an empty dir gives the name, an
// empty name the dir, a dir ending in "/" is followed directly by the name, otherwise "/"
// separates them. Nothing is normalised.
std::string joinOutputPath(std::string_view dir, std::string_view name);

// A name as one literal shell word: unchanged when it holds only letters, marks and numbers of any
// script and the characters _ - + % . / : , =, otherwise in single quotes.
std::string shellWord(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Generator state and output records.

struct MyFile {
  std::string name;
  std::string content;
  friend bool operator==(const MyFile&, const MyFile&) = default;
};

// The generator state. The lists are kept with their newest or innermost entry at the back, so
// that every step is amortised constant time; the accessors below give them in the order the
// output is made in (newest or innermost first).
struct PrinterState {
  static constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

  // The next number to hand out, shared by level files and Tseitin atoms.
  std::int64_t counter = 0;
  // Every output file built so far, oldest first: the trans.sh record is always files[0].
  std::vector<MyFile> files;
  // The level file that lines are written to (empty while no level is open), and its index in
  // files, so that an append goes straight to its record.
  std::string currentFile;
  std::size_t currentRecord = kNoRecord;
  // One entry per open level, innermost last: the current file when that level was entered.
  struct SavedLevel {
    std::string file;
    std::size_t record;
  };
  std::vector<SavedLevel> levelStack;
  // One list per open level, innermost last; each list holds that level's open second-order
  // variables, the most recently opened last.
  std::vector<std::vector<Var>> varStack;
  // Directory put in front of every file name the state makes.
  std::string outDir;
  // The earlier parts of records that grew past kPartBytes, oldest first, by record index: a
  // record's text is its parts, then its content. runPrinter joins them into the contents at
  // its end; writeOutput writes them as they are. A text of hundreds of megabytes is so never
  // copied at a doubling of its buffer.
  static constexpr std::size_t kPartBytes = std::size_t{16} << 20;
  std::unordered_map<std::size_t, std::vector<std::string>> heldParts;
};

// The content of a record that is about to take `more` bytes, with its text so far moved to the
// held parts when it is large and the append would grow its buffer.
std::string& contentForAppend(PrinterState& state, std::size_t record, std::size_t more);
// Joins the held parts of a record into its content.
void joinHeldParts(PrinterState& state, std::size_t record);

// The records newest first, the trans.sh record last.
std::vector<MyFile> filesNewestFirst(const PrinterState& state);
// The saved file names of the open levels, innermost first.
std::vector<std::string> levelStackInnermostFirst(const PrinterState& state);
// The open variables per level, innermost level first, each list most recently opened first.
std::vector<std::vector<Var>> varStackInnermostFirst(const PrinterState& state);

// dir joined with "trans.sh".
std::string transScriptPath(std::string_view dir);
// Creates the initial state for outDir, runs steps on it and returns the final state.
PrinterState runPrinter(std::string outDir, const std::function<void(PrinterState&)>& steps);
// The record with text appended when its name is name, otherwise the record unchanged.
MyFile appendToFile(std::string_view name, std::string_view text, MyFile file);
void appendToCurrentFile(PrinterState& state, std::string_view text);
void appendToTransScript(PrinterState& state, std::string_view text);
// A new empty record named by the counter, zero-filled to four digits, in front of the others.
std::string newLevelFile(PrinterState& state);
std::string pushLevel(PrinterState& state, const std::string& name);
std::string enterLevel(PrinterState& state);
void pushLevelVar(PrinterState& state, const Var& v);
void popLevelVar(PrinterState& state);
bool isTopLevel(const PrinterState& state);
Var freshTseitinVar(PrinterState& state);

// ---------------------------------------------------------------------------------------------
// Level programs.

std::string existsComment(const Var& v);
std::string unsatLine(std::string_view name);
std::string truthFactsText();
// These let go of the tree as they print it, where nothing else holds it.
void printTopLevel(PrinterState& state, Formula theory);
void printLevel(PrinterState& state, Formula f);
void printMatrix(PrinterState& state, Formula f);
void popLevel(PrinterState& state);

// ---------------------------------------------------------------------------------------------
// Clause splitting.

// The quantified variables taken from the front (outermost first), the input literals taken from
// the chain (from a disjunction as their complements), and what remains.
struct Split {
  std::vector<Var> vars;
  std::vector<Formula> literals;
  Formula rest;
};

Split splitConjunction(const Formula& f);
Split splitExistsConjunction(const Formula& f);
Split splitDisjunction(const Formula& f);
Split splitForallDisjunction(const Formula& f);
Split splitForallFix(const Formula& f);
Split splitForallLoop(const Formula& prev, Split acc);

// ---------------------------------------------------------------------------------------------
// Rule printing and Tseitin definitions.

// The universal variables in scope, outermost first, and the body literals of the rule.
struct RuleContext {
  std::vector<Var> vars;
  std::vector<Formula> body;
};

// A head's text and whether the head reduced to true.
struct HeadResult {
  std::string text;
  bool isTrue = false;
};

std::string joinWithBar(const std::vector<std::string>& texts);
std::string negateText(std::string_view text);
std::string printBody(const Formula& f);
std::string printHeadLiteral(const Formula& f);
std::string printConditions(const std::vector<Formula>& conds);
std::string printRuleEnd(const std::vector<Formula>& body);

HeadResult printConditionalHead(PrinterState& state, const Formula& f, const RuleContext& ctx);
HeadResult printDisjunctiveHead(PrinterState& state, const Formula& f, const RuleContext& ctx);
void printRuleParts(PrinterState& state, const Formula& head, const RuleContext& ctx);
void printRule(PrinterState& state, const Formula& clause);

// These take the formula they define, so that a chain of definitions, each made from a
// normalised copy of the one before, holds one copy at a time instead of all of them.
HeadResult printHeadFormula(PrinterState& state, Formula f, const RuleContext& ctx);
HeadResult defineTseitinAtom(PrinterState& state, const Formula& f, const RuleContext& ctx);
void printEquivalence(PrinterState& state, const Formula& lhs, Formula rhs, bool fwd, bool bwd,
                      const RuleContext& ctx);

// ---------------------------------------------------------------------------------------------
// The compile-and-link script.

extern const char* const transScriptHeader;
extern const char* const transScriptFooter;
std::string compileLine(std::string_view dir, const MyFile& file);
std::string propagatorBlock(std::string_view upper, std::string_view lower,
                            std::string_view options);
// Lists of the enclosing levels' variables, the parent's first, each most recently opened first.
std::string upperLowerMapping(const std::vector<std::vector<Var>>& lists);
std::string parentLevelLinkArgs(const std::vector<Var>& vars);
std::string outerLevelLinkArgs(const std::vector<Var>& vars);
void finishTransScript(PrinterState& state);

// ---------------------------------------------------------------------------------------------
// Writing the output directory.

// The run script for the output directory named absolutely.
std::string runScriptText(std::string_view absoluteDir);
// dir as it is when absolute, otherwise joined to the working directory.
std::string absoluteOutputDir(const std::string& dir);
// Writes run.sh into dir, naming it absoluteDir inside.
void writeRunScript(const std::string& dir, std::string_view absoluteDir);
// Builds every output file of a checked theory in memory, then writes them into dir. The tree is
// taken by value and released before the files are written.
void writeOutput(Formula theory, const std::string& dir);

}  // namespace quorbel
