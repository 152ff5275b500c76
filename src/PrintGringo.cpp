#include "PrintGringo.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <span>
#include <utility>

#include "Error.h"
#include "Stack.h"
#include "SystemIO.h"
#include "Text.h"
#include "TheoryTransformations.h"

namespace quorbel {

std::string joinOutputPath(std::string_view dir, std::string_view name) {
  if (name.starts_with('/')) return std::string(name);
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  if (dir.ends_with('/')) return std::string(dir) + std::string(name);
  return std::string(dir) + "/" + std::string(name);
}

std::string shellWord(std::string_view name) {
  constexpr std::string_view kPlainPunctuation = "_-+%./:,=";
  bool plain = true;
  for (std::size_t i = 0; plain && i < name.size();) {
    char32_t c = text::nextCodePoint(name, i);
    plain = text::isLetter(c) || text::isMark(c) || text::isNumber(c) ||
            (c != 0 && c < 0x80 &&
             kPlainPunctuation.find(static_cast<char>(c)) != std::string_view::npos);
  }
  if (plain) return std::string(name);
  // Inside single quotes the shell takes every byte literally; a quote itself has to close the
  // quoted part, stand escaped, and open a new one.
  std::string out = "'";
  for (char c : name) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  out += '\'';
  return out;
}

// ---------------------------------------------------------------------------------------------
// Generator state and output records.

std::vector<MyFile> filesNewestFirst(const PrinterState& state) {
  return {state.files.rbegin(), state.files.rend()};
}

std::vector<std::string> levelStackInnermostFirst(const PrinterState& state) {
  std::vector<std::string> result;
  for (auto it = state.levelStack.rbegin(); it != state.levelStack.rend(); ++it) {
    result.push_back(it->file);
  }
  return result;
}

namespace {

// The lists of the outermost `count` open levels, from the innermost of them outwards, each most
// recently opened first.
std::vector<std::vector<Var>> listsOutwardsFrom(const PrinterState& state, std::size_t count) {
  std::vector<std::vector<Var>> result;
  for (std::size_t i = count; i-- > 0;) {
    const std::vector<Var>& list = state.varStack[i];
    result.emplace_back(list.rbegin(), list.rend());
  }
  return result;
}

}  // namespace

std::vector<std::vector<Var>> varStackInnermostFirst(const PrinterState& state) {
  return listsOutwardsFrom(state, state.varStack.size());
}

std::string transScriptPath(std::string_view dir) { return joinOutputPath(dir, "trans.sh"); }

namespace {

// runPrinter without the final joining of held parts.
PrinterState runPrinterKeepingParts(std::string outDir,
                                    const std::function<void(PrinterState&)>& steps) {
  PrinterState state;
  state.files.push_back(MyFile{transScriptPath(outDir), ""});
  state.outDir = std::move(outDir);
  steps(state);
  return state;
}

}  // namespace

PrinterState runPrinter(std::string outDir, const std::function<void(PrinterState&)>& steps) {
  PrinterState state = runPrinterKeepingParts(std::move(outDir), steps);
  while (!state.heldParts.empty()) joinHeldParts(state, state.heldParts.begin()->first);
  return state;
}

std::string& contentForAppend(PrinterState& state, std::size_t record, std::size_t more) {
  std::string& content = state.files[record].content;
  if (content.size() >= PrinterState::kPartBytes && content.size() + more > content.capacity()) {
    state.heldParts[record].push_back(std::move(content));
    // A buffer of its own from the start, so that a part does not grow by doubling either, and
    // large enough to be mapped from the system directly and given back whole when freed.
    content = std::string();
    content.reserve(2 * PrinterState::kPartBytes);
  }
  return content;
}

void joinHeldParts(PrinterState& state, std::size_t record) {
  auto held = state.heldParts.find(record);
  if (held == state.heldParts.end()) return;
  std::string& content = state.files[record].content;
  std::size_t total = content.size();
  for (const std::string& part : held->second) total += part.size();
  std::string joined;
  joined.reserve(total);
  // Each part is freed once copied, so that the copy and the parts together stay near the size
  // of the text.
  for (std::string& part : held->second) {
    joined += part;
    std::string().swap(part);
  }
  joined += content;
  content = std::move(joined);
  state.heldParts.erase(held);
}

MyFile appendToFile(std::string_view name, std::string_view text, MyFile file) {
  if (file.name == name) file.content += text;
  return file;
}

void appendToCurrentFile(PrinterState& state, std::string_view text) {
  // Only the record found when the level was entered can carry the current name, so the append
  // goes to it directly instead of visiting every record.
  // That record's name never changes, so the text goes straight into its buffer.
  if (state.currentRecord == PrinterState::kNoRecord) return;
  contentForAppend(state, state.currentRecord, text.size()) += text;
}

void appendToTransScript(PrinterState& state, std::string_view text) {
  // The trans.sh record is created first and stays the oldest. Deeply nested levels make it the
  // largest text of all, so it is held in parts like a level's.
  contentForAppend(state, 0, text.size()) += text;
}

std::string newLevelFile(PrinterState& state) {
  std::string digits = std::to_string(state.counter);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string name = joinOutputPath(state.outDir, digits + ".lp");
  state.files.push_back(MyFile{name, ""});
  ++state.counter;
  return name;
}

std::string pushLevel(PrinterState& state, const std::string& name) {
  state.levelStack.push_back({state.currentFile, state.currentRecord});
  state.currentFile = name;
  // The level entered is normally the newest record, so the search from the back ends at once.
  state.currentRecord = PrinterState::kNoRecord;
  for (std::size_t i = state.files.size(); i-- > 0;) {
    if (state.files[i].name == name) {
      state.currentRecord = i;
      break;
    }
  }
  state.varStack.emplace_back();
  return name;
}

std::string enterLevel(PrinterState& state) { return pushLevel(state, newLevelFile(state)); }

void pushLevelVar(PrinterState& state, const Var& v) {
  if (state.varStack.empty()) {
    throw Error("ERROR: Internal error: opening a level variable with no open level");
  }
  state.varStack.back().push_back(v);
}

void popLevelVar(PrinterState& state) {
  if (state.varStack.empty() || state.varStack.back().empty()) {
    throw Error("ERROR: Internal error: closing a level variable that is not open");
  }
  state.varStack.back().pop_back();
}

bool isTopLevel(const PrinterState& state) {
  if (state.levelStack.empty()) {
    throw Error("ERROR: Internal error: asking for the level with no open level");
  }
  return state.levelStack.size() == 1;
}

Var freshTseitinVar(PrinterState& state) {
  Var v = Var::numbered("hv_tseitin_", static_cast<std::size_t>(state.counter), "");
  ++state.counter;
  return v;
}

// ---------------------------------------------------------------------------------------------
// Chains.

namespace {

// Calls fn on the members of the chain of connective k at f, left to right: the operands that are
// not themselves k nodes, found through k nodes nested on either side. A loop, so chains of any
// length and nesting are walked without recursion. Each node of the chain that nothing else holds
// is let go of as soon as fn is done with what hangs below it, so that printing a large theory
// given up to the printer frees its tree while the output grows; a chain held elsewhere as well
// stays whole.
template <class Fn>
void forEachChainMember(Formula f, BoolKind k, Fn&& fn) {
  auto below = [](const Formula& holder, const Formula& child) {
    return holder.isUnique() ? detail::takeHandle(child) : child;
  };
  // Only a k node on the left has to wait on the list; the usual right-nested chain needs none.
  std::vector<Formula> pending;
  Formula g = std::move(f);
  for (;;) {
    while (g.isBool(k)) {
      Formula l = below(g, g.left());
      Formula r = below(g, g.right());
      if (l.isBool(k)) {
        pending.push_back(std::move(r));
        g = std::move(l);
        continue;
      }
      fn(l);
      g = std::move(r);
    }
    fn(g);
    if (pending.empty()) return;
    g = std::move(pending.back());
    pending.pop_back();
  }
}

bool isConstant(const Formula& f) { return f.isTrue() || f.isFalse(); }

bool isInputAtom(const Formula& f) { return f.isAtom() && isInputSymbol(f.predicate()); }

bool isInputLiteral(const Formula& f) {
  return isInputAtom(f) || (f.isNeg() && isInputAtom(f.operand()));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Clause splitting.

namespace {

// conj or disj of the list {l, r}, without building the list.
Formula chainOfTwo(BoolKind k, Formula l, Formula r) {
  bool conjunction = k == BoolKind::C;
  auto isUnit = [&](const Formula& x) { return conjunction ? x.isTrue() : x.isFalse(); };
  auto isAbsorbing = [&](const Formula& x) { return conjunction ? x.isFalse() : x.isTrue(); };
  if (isUnit(l)) return r;
  if (isAbsorbing(l) || isAbsorbing(r)) return conjunction ? FalseF() : TrueF();
  if (isUnit(r)) return l;
  return Bool(k, std::move(l), std::move(r));
}

// The input literals of the chain of connective k at f are appended to literals in leaf order
// (from a disjunction as their complements); the result is the rest, each chain node rebuilt from
// its operands' rests with conj or disj.
Formula splitChain(const Formula& f, BoolKind k, std::vector<Formula>& literals) {
  checkStack();
  bool conjunction = k == BoolKind::C;
  switch (f.kind()) {
    case FormulaKind::Atom:
      if (!isInputSymbol(f.predicate())) return f;
      if (literals.empty()) literals.reserve(4);
      literals.push_back(conjunction ? f : Neg(f));
      return conjunction ? TrueF() : FalseF();
    case FormulaKind::Bool: {
      if (f.boolKind() != k) return f;
      Formula l = splitChain(f.left(), k, literals);
      Formula r = splitChain(f.right(), k, literals);
      // Two unchanged operands that are no constants rebuild to an equal node; keeping the shared
      // one lets the fixpoint test of splitForallLoop see "unchanged" in constant time.
      if (l.sameNode(f.left()) && r.sameNode(f.right()) && !isConstant(l) && !isConstant(r)) {
        return f;
      }
      return chainOfTwo(k, std::move(l), std::move(r));
    }
    case FormulaKind::Neg:
      if (!isInputAtom(f.operand())) return f;
      if (literals.empty()) literals.reserve(4);
      literals.push_back(conjunction ? f : f.operand());
      return conjunction ? TrueF() : FalseF();
    case FormulaKind::Quant:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      return f;
  }
  return f;
}

// Peels the quantifiers of kind q from the front of f, then splits the chain of connective k.
Split splitPrefixThenChain(const Formula& f, QuantKind q, BoolKind k) {
  Split result{{}, {}, f};
  const Formula* g = &f;
  while (g->isQuant(q)) {
    if (result.vars.empty()) result.vars.reserve(4);
    result.vars.push_back(g->var());
    g = &g->body();
  }
  result.rest = splitChain(*g, k, result.literals);
  return result;
}

}  // namespace

Split splitConjunction(const Formula& f) {
  Split result{{}, {}, f};
  result.rest = splitChain(f, BoolKind::C, result.literals);
  return result;
}

Split splitExistsConjunction(const Formula& f) {
  return splitPrefixThenChain(f, QuantKind::E, BoolKind::C);
}

Split splitDisjunction(const Formula& f) {
  Split result{{}, {}, f};
  result.rest = splitChain(f, BoolKind::D, result.literals);
  return result;
}

Split splitForallDisjunction(const Formula& f) {
  return splitPrefixThenChain(f, QuantKind::A, BoolKind::D);
}

Split splitForallFix(const Formula& f) { return splitForallLoop(f, splitForallDisjunction(f)); }

Split splitForallLoop(const Formula& prev, Split acc) {
  Formula before = prev;
  while (!(before == acc.rest)) {
    Split pass = splitForallDisjunction(acc.rest);
    before = acc.rest;
    acc.vars.insert(acc.vars.end(), pass.vars.begin(), pass.vars.end());
    acc.literals.insert(acc.literals.end(), pass.literals.begin(), pass.literals.end());
    acc.rest = std::move(pass.rest);
  }
  return acc;
}

// ---------------------------------------------------------------------------------------------
// Rule text.

namespace {

void appendBody(std::string& out, const Formula& f) {
  checkStack();
  const Formula* g = &f;
  for (;;) {
    switch (g->kind()) {
      case FormulaKind::Atom:
        appendFormula(out, *g);
        return;
      case FormulaKind::Bool:
        if (g->boolKind() != BoolKind::C) break;
        appendBody(out, g->left());
        out += " , ";
        g = &g->right();
        continue;
      case FormulaKind::Neg:
        out += "not ";
        g = &g->operand();
        continue;
      case FormulaKind::Quant:
        break;
      case FormulaKind::TrueF:
        out += "true";
        return;
      case FormulaKind::FalseF:
        out += "false";
        return;
    }
    throw Error("ERROR: printing the following formula as gringo body: " + showFormula(*g));
  }
}

void appendJoinedWithBar(std::string& out, const std::vector<std::string>& texts) {
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += " | ";
    out += texts[i];
  }
}

}  // namespace

std::string joinWithBar(const std::vector<std::string>& texts) {
  std::string out;
  appendJoinedWithBar(out, texts);
  return out;
}

namespace {

// negateText, as a view when it only drops the leading " -".
class NegatedText {
 public:
  explicit NegatedText(std::string_view text) {
    if (text.starts_with(" -")) {
      view_ = text.substr(2);
    } else {
      own_ = " - ";
      own_ += text;
      view_ = own_;
    }
  }
  NegatedText(const NegatedText&) = delete;
  NegatedText& operator=(const NegatedText&) = delete;
  operator std::string_view() const { return view_; }

 private:
  std::string own_;
  std::string_view view_;
};

}  // namespace

std::string negateText(std::string_view text) {
  return std::string(std::string_view(NegatedText(text)));
}

std::string printBody(const Formula& f) {
  std::string out;
  appendBody(out, f);
  return out;
}

namespace {

void appendHeadLiteral(std::string& out, const Formula& f) {
  switch (f.kind()) {
    case FormulaKind::Atom:
      appendAtom(out, f);
      return;
    case FormulaKind::Neg:
      if (f.operand().isAtom()) {
        // negateText of the atom's text, written in place.
        std::size_t at = out.size();
        out += " - ";
        appendAtom(out, f.operand());
        if (out.compare(at + 3, 2, " -") == 0) out.erase(at, 5);
        return;
      }
      break;
    case FormulaKind::TrueF:
      out += "true";
      return;
    case FormulaKind::FalseF:
      out += "false";
      return;
    case FormulaKind::Bool:
    case FormulaKind::Quant:
      break;
  }
  throw Error("ERROR: printing the following formula as gringo head literal: " + showFormula(f));
}

void appendConditions(std::string& out, const std::vector<Formula>& conds) {
  for (const Formula& c : conds) {
    out += " : ";
    appendBody(out, c);
  }
}

void appendRuleEnd(std::string& out, const std::vector<Formula>& body) {
  if (body.empty()) {
    out += ".\n";
    return;
  }
  out += " :- ";
  if (std::ranges::any_of(body, isConstant)) {
    appendBody(out, conj(body));
  } else {
    // Without constants conj folds nothing, and its chain prints member by member: the members
    // are printed straight away instead of building the chain.
    for (std::size_t i = 0; i < body.size(); ++i) {
      if (i > 0) out += " , ";
      appendBody(out, body[i]);
    }
  }
  out += ".\n";
}

}  // namespace

// The rule whose head is the texts joined with " | " and whose body is the literals, written
// straight into the current file.
void appendRuleLine(PrinterState& state, std::span<const std::string_view> head,
                    const std::vector<Formula>& body) {
  if (state.currentRecord == PrinterState::kNoRecord) return;
  std::string& out = contentForAppend(state, state.currentRecord, 4096);
  bool first = true;
  for (std::string_view text : head) {
    if (!first) out += " | ";
    first = false;
    out += text;
  }
  appendRuleEnd(out, body);
}

std::string printHeadLiteral(const Formula& f) {
  std::string out;
  appendHeadLiteral(out, f);
  return out;
}

std::string printConditions(const std::vector<Formula>& conds) {
  std::string out;
  appendConditions(out, conds);
  return out;
}

std::string printRuleEnd(const std::vector<Formula>& body) {
  std::string out;
  appendRuleEnd(out, body);
  return out;
}

// ---------------------------------------------------------------------------------------------
// Rule printing.

namespace {

// Whether printHeadFormula writes f without a Tseitin atom, and so never reads the context.
bool isHeadLiteralOrConstant(const Formula& f) {
  return f.isAtom() || (f.isNeg() && f.operand().isAtom()) || isConstant(f);
}

template <class T>
std::vector<T> concat(const std::vector<T>& a, const std::vector<T>& b) {
  std::vector<T> result;
  result.reserve(a.size() + b.size());
  result.insert(result.end(), a.begin(), a.end());
  result.insert(result.end(), b.begin(), b.end());
  return result;
}

}  // namespace

// The head printers append their text to out and tell whether the head reduced to true; the
// functions that return a HeadResult are their wrappers.
namespace {

void appendTseitinAtom(PrinterState& state, Formula f, const RuleContext& ctx, std::string& out) {
  checkStack();
  Formula atom = Atom(freshTseitinVar(state), ctx.vars);
  // Inside a nested level only the direction that the level's program needs is written.
  bool both = isTopLevel(state);
  printEquivalence(state, atom, std::move(f), true, both, ctx);
  appendHeadLiteral(out, atom);
}

bool appendHeadFormula(PrinterState& state, Formula f, const RuleContext& ctx, std::string& out) {
  checkStack();
  switch (f.kind()) {
    case FormulaKind::Atom:
      appendHeadLiteral(out, f);
      return false;
    case FormulaKind::Neg:
      if (f.operand().isAtom()) {
        appendHeadLiteral(out, f);
        return false;
      }
      appendTseitinAtom(state, std::move(f), ctx, out);
      return false;
    case FormulaKind::Bool:
    case FormulaKind::Quant:
      appendTseitinAtom(state, std::move(f), ctx, out);
      return false;
    case FormulaKind::TrueF:
      out += "true";
      return true;
    case FormulaKind::FalseF:
      out += "false";
      return false;
  }
  return false;
}

bool appendConditionalHead(PrinterState& state, const Formula& f, const RuleContext& ctx,
                           std::string& out) {
  checkStack();
  Split split = splitExistsConjunction(f);
  bool isTrue;
  bool extended = !split.vars.empty() || !split.literals.empty();
  if (extended && !isHeadLiteralOrConstant(split.rest)) {
    RuleContext inner{concat(ctx.vars, split.vars), concat(ctx.body, split.literals)};
    isTrue = appendHeadFormula(state, std::move(split.rest), inner, out);
  } else {
    isTrue = appendHeadFormula(state, std::move(split.rest), ctx, out);
  }
  appendConditions(out, split.literals);
  // A disjunct with conditions stands in the head even when nothing but true remains of it: the
  // grounder makes it false wherever no instance of its conditions holds.
  return isTrue && split.literals.empty();
}

bool appendDisjunctiveHead(PrinterState& state, const Formula& f, const RuleContext& ctx,
                           std::string& out) {
  checkStack();
  // The head is true when any disjunct is; every disjunct is printed all the same, left first,
  // so that the definitions written for it stay in the file.
  std::size_t start = out.size();
  bool isTrue = false;
  bool first = true;
  std::string discarded;
  forEachChainMember(f, BoolKind::D, [&](const Formula& disjunct) {
    if (isTrue) {
      discarded.clear();
      appendConditionalHead(state, disjunct, ctx, discarded);
      return;
    }
    if (!first) out += " | ";
    first = false;
    isTrue = appendConditionalHead(state, disjunct, ctx, out);
  });
  if (isTrue) {
    out.resize(start);
    out += "true";
  }
  return isTrue;
}

}  // namespace

namespace {

// A head printer's text and truth as a HeadResult.
template <class Append>
HeadResult headResult(Append append) {
  HeadResult result;
  result.isTrue = append(result.text);
  return result;
}

}  // namespace

HeadResult printConditionalHead(PrinterState& state, const Formula& f, const RuleContext& ctx) {
  return headResult([&](std::string& out) { return appendConditionalHead(state, f, ctx, out); });
}

HeadResult printDisjunctiveHead(PrinterState& state, const Formula& f, const RuleContext& ctx) {
  return headResult([&](std::string& out) { return appendDisjunctiveHead(state, f, ctx, out); });
}

void printRuleParts(PrinterState& state, const Formula& head, const RuleContext& ctx) {
  checkStack();
  if (head.isBool(BoolKind::C)) {
    // One rule per conjunct under the clause's variables and body. A conjunct that is itself a
    // conjunction would come back from printRule as the same head with the same context, so the
    // members of the whole conjunction chain are taken in order at once.
    forEachChainMember(head, BoolKind::C, [&](const Formula& conjunct) {
      std::vector<Formula> disjuncts;
      disjuncts.reserve(ctx.body.size() + 1);
      for (const Formula& b : ctx.body) disjuncts.push_back(neg(b));
      disjuncts.push_back(conjunct);
      printRule(state, quantifyAll(QuantKind::A, ctx.vars, disj(disjuncts)));
    });
    return;
  }
  std::string text;
  text.reserve(128);  // one allocation for nearly every head
  if (appendDisjunctiveHead(state, head, ctx, text)) return;
  std::string_view view = text;
  appendRuleLine(state, {&view, 1}, ctx.body);
}

void printRule(PrinterState& state, const Formula& clause) {
  checkStack();
  Split split = splitForallFix(clause);
  printRuleParts(state, split.rest, RuleContext{std::move(split.vars), std::move(split.literals)});
}

// ---------------------------------------------------------------------------------------------
// Tseitin definitions.

HeadResult printHeadFormula(PrinterState& state, Formula f, const RuleContext& ctx) {
  return headResult(
      [&](std::string& out) { return appendHeadFormula(state, std::move(f), ctx, out); });
}

HeadResult defineTseitinAtom(PrinterState& state, const Formula& f, const RuleContext& ctx) {
  return headResult([&](std::string& out) {
    appendTseitinAtom(state, f, ctx, out);
    return false;
  });
}

namespace {

// One head position of a defining rule: its text, or, when it would hold an input literal, the
// complement of that literal, which the rule's body takes instead.
struct HeadPosition {
  // From any text that views as one; a temporary text lives as long as the call it is made in.
  template <class Text>
  HeadPosition(const Text& text, std::optional<Formula> moved = std::nullopt)
      : text(std::string_view(text)), moved(std::move(moved)) {}
  std::string_view text;
  std::optional<Formula> moved;
};

// f when it is an input literal. Only such an operand is kept beside its text; anything else is
// let go of once printed.
std::optional<Formula> inputLiteral(const Formula& f) {
  if (isInputLiteral(f)) return f;
  return std::nullopt;
}

std::optional<Formula> complement(const std::optional<Formula>& literal) {
  if (literal) return neg(*literal);
  return std::nullopt;
}

// Input literals are fixed by the instance, so a defining rule never derives one: as in clause
// splitting, each moves into the body as its complement, in head order, before the context's
// body literals.
void appendDefiningRule(PrinterState& state, std::initializer_list<HeadPosition> head,
                        const std::vector<Formula>& body) {
  std::array<std::string_view, 3> texts;
  std::size_t count = 0;
  std::vector<Formula> moved;
  for (const HeadPosition& p : head) {
    if (p.moved) {
      moved.push_back(*p.moved);
    } else {
      texts.at(count++) = p.text;
    }
  }
  std::span<const std::string_view> kept(texts.data(), count);
  if (moved.empty()) {
    appendRuleLine(state, kept, body);
    return;
  }
  moved.insert(moved.end(), body.begin(), body.end());
  appendRuleLine(state, kept, moved);
}

}  // namespace

void printEquivalence(PrinterState& state, const Formula& lhs, Formula rhs, bool fwd, bool bwd,
                      const RuleContext& ctx) {
  checkStack();
  auto append = [&](std::initializer_list<HeadPosition> head) {
    appendDefiningRule(state, head, ctx.body);
  };
  // Lets go of a formula once what is made from it is made, before the definitions below it.
  auto drop = [](Formula) {};
  switch (rhs.kind()) {
    case FormulaKind::Bool: {
      Formula l = rhs.left();
      Formula r = rhs.right();
      BoolKind k = rhs.boolKind();
      drop(std::move(rhs));
      if (k == BoolKind::C) {
        Formula d = Bool(BoolKind::D, normalize(neg(l)), normalize(neg(r)));
        drop(std::move(l));
        drop(std::move(r));
        printEquivalence(state, neg(lhs), std::move(d), bwd, fwd, ctx);
        return;
      }
      std::string lhsText = printHeadLiteral(lhs);
      if (fwd) {
        std::optional<Formula> il = inputLiteral(l), ir = inputLiteral(r);
        std::string t1 = printHeadFormula(state, std::move(l), ctx).text;
        std::string t2 = printHeadFormula(state, std::move(r), ctx).text;
        append({printHeadLiteral(neg(lhs)), {t1, complement(il)}, {t2, complement(ir)}});
        if (bwd) {
          // The head literal here is the operand's negation, whose complement is the operand.
          append({lhsText, {NegatedText(t1), il}});
          append({lhsText, {NegatedText(t2), ir}});
        }
      } else {
        Formula nl = normalize(neg(l));
        drop(std::move(l));
        std::optional<Formula> il = inputLiteral(nl);
        std::string u1 = printHeadFormula(state, std::move(nl), ctx).text;
        Formula nr = normalize(neg(r));
        drop(std::move(r));
        std::optional<Formula> ir = inputLiteral(nr);
        std::string u2 = printHeadFormula(state, std::move(nr), ctx).text;
        append({lhsText, {u1, complement(il)}});
        append({lhsText, {u2, complement(ir)}});
      }
      return;
    }
    case FormulaKind::Quant: {
      if (rhs.quantKind() == QuantKind::E) {
        Formula negated = normalize(neg(rhs));
        drop(std::move(rhs));
        printEquivalence(state, neg(lhs), std::move(negated), bwd, fwd, ctx);
        return;
      }
      const Var& v = rhs.var();
      const Formula& b = rhs.body();
      if (fwd) {
        std::vector<Formula> disjuncts{b, neg(lhs)};
        for (const Formula& lit : ctx.body) disjuncts.push_back(neg(lit));
        std::vector<Var> vars{v};
        vars.insert(vars.end(), ctx.vars.begin(), ctx.vars.end());
        printRule(state, quantifyAll(QuantKind::A, vars, disj(disjuncts)));
      }
      if (bwd) {
        HeadResult h = printConditionalHead(state, Quant(QuantKind::E, v, normalize(neg(b))), ctx);
        append({printHeadLiteral(lhs), h.text});
      }
      return;
    }
    case FormulaKind::Atom:
    case FormulaKind::Neg:
    case FormulaKind::TrueF:
    case FormulaKind::FalseF:
      break;
  }
  throw Error("ERROR: Not yet implemented: equivalence printing for " + showFormula(lhs) + " AND " +
              showFormula(rhs));
}

// ---------------------------------------------------------------------------------------------
// Level programs.

std::string existsComment(const Var& v) {
  // The names of the copies are only printed here, so they are not made symbols: a level of a
  // million variables would otherwise add two million names to the table.
  return "% EXISTS " + showVar(v) + ": (" + unquoteName(ctName(v)) + ", " + unquoteName(ptName(v)) +
         ") = (LOWER, UPPER) \n";
}

std::string unsatLine(std::string_view name) { return "% UNSAT FILE:" + std::string(name) + "\n"; }

std::string truthFactsText() { return "- false.\ntrue.\n"; }

void printTopLevel(PrinterState& state, Formula theory) {
  enterLevel(state);
  printLevel(state, std::move(theory));
  popLevel(state);
}

void printLevel(PrinterState& state, Formula f) {
  checkStack();
  // The second-order existential prefix, each variable open while the rest of the level is
  // printed.
  Formula g = std::move(f);
  std::size_t opened = 0;
  while (g.isQuant(QuantKind::E) && !isFirstOrderVar(g.var())) {
    pushLevelVar(state, g.var());
    appendToCurrentFile(state, existsComment(g.var()));
    ++opened;
    Formula body = g.isUnique() ? detail::takeHandle(g.body()) : g.body();
    g = std::move(body);
  }
  // A first-order existential after the prefix is one clause, and its level gets no truth facts.
  if (!g.isQuant(QuantKind::E)) appendToCurrentFile(state, truthFactsText());
  printMatrix(state, std::move(g));
  for (; opened > 0; --opened) popLevelVar(state);
}

void printMatrix(PrinterState& state, Formula f) {
  checkStack();
  forEachChainMember(std::move(f), BoolKind::C, [&](const Formula& g) {
    if (g.isNeg() && g.operand().isQuant(QuantKind::E)) {
      const Formula& level = g.operand();
      if (isFirstOrderVar(level.var())) {
        throw Error("ERROR: Unexpected negation: " + showFormula(g));
      }
      std::string name = enterLevel(state);
      printLevel(state, level);
      popLevel(state);
      appendToCurrentFile(state, unsatLine(name));
      return;
    }
    printRule(state, g);
  });
}

void popLevel(PrinterState& state) {
  if (state.levelStack.empty() || state.varStack.empty() || !state.varStack.back().empty()) {
    throw Error("ERROR: Internal error in level popping");
  }
  const PrinterState::SavedLevel parent = state.levelStack.back();
  std::size_t enclosing = state.varStack.size() - 1;
  if (enclosing > 0) {
    std::string options = upperLowerMapping(listsOutwardsFrom(state, enclosing));
    appendToTransScript(state, propagatorBlock(parent.file, state.currentFile, options));
  }
  state.currentFile = parent.file;
  state.currentRecord = parent.record;
  state.levelStack.pop_back();
  state.varStack.pop_back();
}

// ---------------------------------------------------------------------------------------------
// The compile-and-link script.

const char* const transScriptHeader =
    "#!/bin/bash\n"
    "#Shell script generated by quorbel. Should be ran from wihtin the directory in which this "
    "file resides with first argument: the vtr linker; second argumetn: an instance file. \n"
    "#Generates an extendended dimacs file to be used only by vantrel (since the comments "
    "contain important directions for the solver)\n"
    // A failing step must not let a partial CNF be printed as the result.
    "set -e -o pipefail\n"
    "linker=$1\n"
    "instance=$2\n"
    "emptyfile=`mktemp`\n"
    "trap 'rm -f -- \"$emptyfile\"' EXIT\n"
    "\n"
    "#Compile each of the lp files into a cnf file.\n";

const char* const transScriptFooter = "\n#Output the final result\ncat 0000.lp.cnf\n\n";

std::string compileLine(std::string_view dir, const MyFile& file) {
  if (file.name == transScriptPath(dir)) return "";
  const std::string& n = file.name;
  return "cat " + n + " \"$instance\" | gringo | plinvar > " + n + ".cnf\n";
}

std::string propagatorBlock(std::string_view upper, std::string_view lower,
                            std::string_view options) {
  std::string u(upper), l(lower);
  std::string block = "\n#Add " + l + " as a propagator to " + u + "\n";
  block += "cp " + u + ".cnf " + u + ".cnf.tmp \n";
  block += "\"$linker\" " + u + ".cnf.tmp " + l + ".cnf \"$emptyfile\"";
  block += options;
  block += " > " + u + ".cnf\n";
  block += "rm " + u + ".cnf.tmp\n";
  return block;
}

namespace {

std::string linkWord(const Var& v) { return shellWord(showVar(v)); }

}  // namespace

std::string upperLowerMapping(const std::vector<std::vector<Var>>& lists) {
  if (lists.empty()) throw Error("ERROR: creating upper-lower mapping on empty list");
  std::string options = parentLevelLinkArgs(lists.front());
  for (std::size_t i = 1; i < lists.size(); ++i) options += outerLevelLinkArgs(lists[i]);
  return options;
}

std::string parentLevelLinkArgs(const std::vector<Var>& vars) {
  std::string out;
  for (const Var& v : vars) {
    std::string word = linkWord(v);
    out += " -u " + word + " " + linkWord(ptVar(v)) + " -l " + word + " " + linkWord(ctVar(v));
  }
  return out;
}

std::string outerLevelLinkArgs(const std::vector<Var>& vars) {
  std::string out;
  for (const Var& v : vars) {
    std::string pt = linkWord(ptVar(v));
    std::string ct = linkWord(ctVar(v));
    out += " -u " + pt + " " + pt + " -u " + ct + " " + ct;
  }
  return out;
}

void finishTransScript(PrinterState& state) {
  std::string scriptName = transScriptPath(state.outDir);
  std::string compileSection;
  for (auto it = state.files.rbegin(); it != state.files.rend(); ++it) {
    compileSection += compileLine(state.outDir, *it);
  }
  for (std::size_t i = 0; i < state.files.size(); ++i) {
    MyFile& file = state.files[i];
    if (file.name != scriptName) continue;
    std::string head = transScriptHeader;
    head += compileSection;
    if (auto held = state.heldParts.find(i); held != state.heldParts.end()) {
      // A large script is not copied to put the head in front: the head becomes its first part.
      held->second.insert(held->second.begin(), std::move(head));
    } else {
      file.content.insert(0, head);
    }
    file.content += transScriptFooter;
  }
}

// ---------------------------------------------------------------------------------------------
// Writing the output directory.

std::string runScriptText(std::string_view absoluteDir) {
  // Every expansion is quoted, and a failing mktemp or cd ends the script, so that neither the
  // copy nor the removal can reach anything outside the temporary directory. The paths the user
  // gives are made absolute before the script leaves the directory they are relative to; a
  // bare linker name is left to the PATH lookup. trans.sh runs through bash, so it needs no
  // execute bit, and its status is the script's.
  std::string text =
      "#!/bin/bash\n"
      "#Shell script generated by quorbel. Should be ran with first argument: the vtr linker; "
      "second argument: an instance file. \n"
      " \n"
      "linker=$1\n"
      "instance=$2\n"
      "case $linker in /*) ;; */*) linker=$PWD/$linker ;; esac\n"
      "case $instance in /*) ;; *) instance=$PWD/$instance ;; esac\n"
      "tmpdir=`mktemp -d` || exit 1\n"
      "trap 'rm -r -- \"$tmpdir\"' EXIT\n"
      "cd \"$tmpdir\" || exit 1\n";
  text += "cp " + shellWord(absoluteDir) + "/* .\n";
  text += "bash ./trans.sh \"$linker\" \"$instance\"";
  return text;
}

std::string absoluteOutputDir(const std::string& dir) {
  if (dir.starts_with('/')) return dir;
  return joinOutputPath(currentDirectory(), dir);
}

void writeRunScript(const std::string& dir, std::string_view absoluteDir) {
  writeTextFile(joinOutputPath(dir, "run.sh"), runScriptText(absoluteDir));
}

void writeOutput(Formula theory, const std::string& dir) {
  Formula renamed = applyLevelRenamingReleasing(std::move(theory));
  PrinterState state = runPrinterKeepingParts("", [&](PrinterState& s) {
    printTopLevel(s, std::move(renamed));
    finishTransScript(s);
  });
  // run.sh copies the directory from wherever it is started, so it names it absolutely; the
  // working directory is looked up before anything is written, so that a failure leaves no file.
  std::string absoluteDir = absoluteOutputDir(dir);
  // The records newest first, each written as its held parts and then its content, so that a
  // large text is never copied into one buffer.
  for (std::size_t i = state.files.size(); i-- > 0;) {
    std::vector<std::string_view> pieces;
    if (auto held = state.heldParts.find(i); held != state.heldParts.end()) {
      pieces.assign(held->second.begin(), held->second.end());
    }
    pieces.push_back(state.files[i].content);
    writeTextFile(joinOutputPath(dir, state.files[i].name), pieces);
  }
  writeRunScript(dir, absoluteDir);
}

}  // namespace quorbel
