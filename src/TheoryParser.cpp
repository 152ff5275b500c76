#include "TheoryParser.h"

#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "Error.h"
#include "Stack.h"
#include "SystemIO.h"
#include "TokenLayer.h"

namespace quorbel {

namespace {

using UnaryBuilder = std::function<Formula(Formula)>;
using BinaryBuilder = std::function<Formula(Formula, Formula)>;

// variable = identifier, as a Var.
constexpr auto variable = map(identifier, [](std::string name) { return Var(std::move(name)); });

// variableList = separated-by(variable, comma).
constexpr auto variableList = sepBy(variable, comma);

// atom = variable, then parens(variableList); the brackets are required.
constexpr auto atom = sequence(variable, parens(variableList), [](Var name, std::vector<Var> args) {
  return Atom(std::move(name), std::move(args));
});

// term = alternative(parens(formula), atom).
struct TermStep {
  Reply<Formula> operator()(ParseState& s) const { return alt(parens(formula), atom)(s); }
};
constexpr TermStep term{};

// An infix or prefix operator: the reserved operator, then succeed(the builder).
template <class Builder>
auto operatorStep(const char* symbol, Builder build) {
  return then(reservedOp(symbol), succeed(build));
}

// A quantifier prefix: the symbol, a variable and ":"; its builder wraps the body.
auto quantifierStep(const char* symbol, QuantKind kind) {
  return sequence(then(reservedOp(symbol), variable), reservedOp(":"), [kind](Var v, Unit) {
    return UnaryBuilder([kind, v = std::move(v)](Formula body) { return Quant(kind, v, body); });
  });
}

// sentence = formula, then dot. When errors are not tracked, sentences are read on a path of
// their own (below).
struct SentenceStep {
  Reply<Formula> operator()(ParseState& s) const;
};
constexpr SentenceStep sentence{};

// theory = many(sentence), given to conj. A failing sentence is read again with its exact error,
// which is the error of the whole parse.
constexpr auto theory =
    map(many(recheck(sentence)), [](std::vector<Formula> sentences) { return conj(sentences); });

}  // namespace

const OperatorTable<Formula>& operatorTable() {
  static const OperatorTable<Formula> table = [] {
    auto negationOp = operatorStep("~", UnaryBuilder([](Formula a) { return Neg(a); }));
    auto andOp = operatorStep(
        "&", BinaryBuilder([](Formula a, Formula b) { return Bool(BoolKind::C, a, b); }));
    auto orOp = operatorStep(
        "|", BinaryBuilder([](Formula a, Formula b) { return Bool(BoolKind::D, a, b); }));
    auto implOp =
        operatorStep("=>", BinaryBuilder([](Formula a, Formula b) { return impl(a, b); }));
    auto revImplOp =
        operatorStep("<=", BinaryBuilder([](Formula a, Formula b) { return impl(b, a); }));
    auto equivOp = operatorStep("<=>", BinaryBuilder([](Formula a, Formula b) {
                                  return Bool(BoolKind::C, impl(a, b), impl(b, a));
                                }));
    auto existsOp = quantifierStep("?", QuantKind::E);
    auto forallOp = quantifierStep("!", QuantKind::A);
    return OperatorTable<Formula>{
        {Prefix(negationOp)},
        {Infix(andOp, AssocLeft)},
        {Infix(orOp, AssocLeft)},
        {Infix(implOp, AssocRight)},
        {Infix(revImplOp, AssocRight)},
        {Infix(equivOp, AssocLeft)},
        {Prefix(existsOp), Prefix(forallOp)},
    };
  }();
  return table;
}

// formula = buildPrattParser(operatorTable, term).
Reply<Formula> FormulaStep::operator()(ParseState& s) const {
  checkStack();
  static const auto parser = buildPrattParser(operatorTable(), term);
  return parser(s);
}

// specification = sequence(whiteSpace, theory).
Reply<Formula> SpecificationStep::operator()(ParseState& s) const {
  return then(whiteSpace, theory)(s);
}

ParseResult<Formula> parseSpecification(Input& input) { return runParser(specification, input); }

namespace {

// ---------------------------------------------------------------------------------------------
// Sentences read without tracking errors. Nearly every sentence of a file is well formed, and its
// error values are never used; this path reads such sentences at a fraction of the cost of the
// steps above.

// Reads a sentence when errors are not tracked, following the steps above for the operator
// table: where the sentence is well formed it consumes the same input and builds the same formula;
// anywhere else it gives up, and recheck reads the sentence again with the steps above, which
// decide. It looks at no fewer characters than those steps, since it ends with the same white
// space after the full stop.
class UntrackedSentence {
 public:
  explicit UntrackedSentence(ParseState& s) : s_(s) {}

  std::optional<Formula> sentence() {
    std::optional<Formula> f = expr(kQuantifiers);
    if (!f || untracked::symbol(s_, ".") != Outcome::ConsumedOk) return std::nullopt;
    return f;
  }

 private:
  // The levels of operatorTable, loosest first.
  enum Level { kQuantifiers, kEquiv, kRevImpl, kImpl, kOr, kAnd, kNegation };

  // Whether the reserved operator is next; a broken white space after it ends the reading.
  bool op(const char* name) {
    Outcome o = untracked::reservedOp(s_, name);
    if (o == Outcome::ConsumedError) broken_ = true;
    return o == Outcome::ConsumedOk;
  }
  bool symbol(const char* text) { return untracked::symbol(s_, text) == Outcome::ConsumedOk; }
  // A variable, into v or appended to vars.
  bool variable(Var& v) {
    std::size_t from = 0, to = 0;
    if (untracked::identifier(s_, from, to) != Outcome::ConsumedOk) return false;
    v = Var(s_.textView(from, to));
    return true;
  }
  bool variable(std::vector<Var>& vars) {
    std::size_t from = 0, to = 0;
    if (untracked::identifier(s_, from, to) != Outcome::ConsumedOk) return false;
    vars.emplace_back(s_.textView(from, to));
    return true;
  }

  std::optional<Formula> expr(Level from) {
    checkStack();
    std::optional<Formula> lhs = primary();
    if (!lhs) return std::nullopt;
    return continueAfter(from, std::move(*lhs));
  }

  // The prefix operators, loosest row first, then the term. An operator whose first character
  // is not next fails without consuming, so only the one that starts with it is tried.
  std::optional<Formula> primary() {
    char32_t c = s_.peek();
    if (c == U'?' || c == U'!') {
      // A quantifier symbol that is no operator token leaves nothing that can begin an operand.
      if (!op(c == U'?' ? "?" : "!")) return std::nullopt;
      Var v;
      if (!variable(v) || !op(":")) return std::nullopt;
      std::optional<Formula> body = expr(kQuantifiers);
      if (!body) return std::nullopt;
      return Quant(c == U'?' ? QuantKind::E : QuantKind::A, std::move(v), std::move(*body));
    }
    if (c == U'~') {
      if (!op("~")) return std::nullopt;
      std::optional<Formula> operand = expr(kNegation);
      if (!operand) return std::nullopt;
      return Neg(std::move(*operand));
    }
    return term();
  }

  std::optional<Formula> term() {
    if (symbol("(")) {
      std::optional<Formula> f = expr(kQuantifiers);
      if (!f || !symbol(")")) return std::nullopt;
      return f;
    }
    Var name;
    if (!variable(name) || !symbol("(")) return std::nullopt;
    args_.clear();
    if (variable(args_)) {
      while (symbol(",")) {
        if (!variable(args_)) return std::nullopt;
      }
    }
    if (!symbol(")")) return std::nullopt;
    return Atom(std::move(name), std::span<const Var>(args_));
  }

  // The infix operators of the levels from `from` on, in table order; each one taken continues
  // the loop, as the continuation does.
  std::optional<Formula> continueAfter(Level from, Formula lhs) {
    for (;;) {
      char32_t c = s_.peek();
      std::optional<Formula> rhs;
      if (c == U'<' && from <= kEquiv && op("<=>")) {
        if (!(rhs = expr(kRevImpl))) return std::nullopt;
        lhs = Bool(BoolKind::C, impl(lhs, *rhs), impl(*rhs, lhs));
      } else if (c == U'<' && !broken_ && from <= kRevImpl && op("<=")) {
        if (!(rhs = expr(kRevImpl))) return std::nullopt;
        lhs = impl(*rhs, lhs);
      } else if (c == U'=' && from <= kImpl && op("=>")) {
        if (!(rhs = expr(kImpl))) return std::nullopt;
        lhs = impl(lhs, *rhs);
      } else if (c == U'|' && from <= kOr && op("|")) {
        if (!(rhs = expr(kAnd))) return std::nullopt;
        lhs = Bool(BoolKind::D, lhs, *rhs);
      } else if (c == U'&' && from <= kAnd && op("&")) {
        if (!(rhs = expr(kNegation))) return std::nullopt;
        lhs = Bool(BoolKind::C, lhs, *rhs);
      } else {
        if (broken_) return std::nullopt;
        return lhs;
      }
    }
  }

  ParseState& s_;
  bool broken_ = false;
  std::vector<Var> args_;  // the arguments of the atom being read (arguments are names only)
};

Reply<Formula> SentenceStep::operator()(ParseState& s) const {
  if (!s.tracking()) {
    std::optional<Formula> f = UntrackedSentence(s).sentence();
    // The outcome of a failure does not matter: recheck reads the sentence again.
    if (!f) return errorReply<Formula>(Outcome::ConsumedError, s.bare());
    return okReply(Outcome::ConsumedOk, s.bare(), std::move(*f));
  }
  return thenSkip(formula, dot)(s);
}

// ---------------------------------------------------------------------------------------------
// Reading the file

class FileBytes : public ByteSource {
 public:
  explicit FileBytes(InputFile& file) : file_(file) {}
  std::size_t read(char* buffer, std::size_t size) override { return file_.read(buffer, size); }

 private:
  InputFile& file_;
};

}  // namespace

Formula parseTheoryFile(const std::string& path) {
  InputFile file(path);
  FileBytes bytes(file);
  Input input(bytes, Encoding::ofLocale(), path);
  ParseResult<Formula> result = parseSpecification(input);
  if (result.error) {
    writeStandardOutput(renderParseError(*result.error) + "\n");
    throw Error::io(std::nullopt, std::nullopt, "user error", std::string("parse error"));
  }
  return std::move(*result.value);
}

}  // namespace quorbel
