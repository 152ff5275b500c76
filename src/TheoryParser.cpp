#include "TheoryParser.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "Error.h"
#include "Stack.h"
#include "SystemIO.h"
#include "Text.h"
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

// theory, then end of input.
struct TheoryToEndStep {
  Reply<Formula> operator()(ParseState& s) const;
};
constexpr TheoryToEndStep theoryToEnd{};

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

Reply<Formula> TheoryToEndStep::operator()(ParseState& s) const {
  constexpr auto step = thenSkip(theory, endOfInput);
  Reply<Formula> r = step(s);
  if (s.tracking() || r.ok() || !r.consumed() || s.isExactFailure(r.error)) return r;
  // Sentences were read, and end of input failed where the repetition stopped. Its error merges
  // with that of the last attempt to begin a sentence; both lie here and look only at the next
  // token. Run again from here with errors tracked, the repetition stops at once with that same
  // error, so the whole error is found without reading the sentences again.
  s.setTracking(true);
  r = step(s);
  s.setTracking(false);
  r.outcome = Outcome::ConsumedError;
  s.recordExactFailure(r.error);
  return r;
}

// specification = sequence(whiteSpace, sequence(theory, end of input)).
Reply<Formula> SpecificationStep::operator()(ParseState& s) const {
  return then(whiteSpace, theoryToEnd)(s);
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
// space after the full stop. The grammar is one; the tokens come from one of two readers below.
template <class Tokens>
class SentenceGrammar {
 public:
  explicit SentenceGrammar(Tokens& tokens) : t_(tokens) {}

  std::optional<Formula> sentence() {
    std::optional<Formula> f = expr(kQuantifiers);
    if (!f || !t_.symbol('.') || !t_.finish()) return std::nullopt;
    return f;
  }

 private:
  // The levels of operatorTable, loosest first.
  enum Level { kQuantifiers, kEquiv, kRevImpl, kImpl, kOr, kAnd, kNegation };

  std::optional<Formula> expr(Level from) {
    if (!t_.deeper()) return std::nullopt;
    std::optional<Formula> lhs = primary();
    if (!lhs) return std::nullopt;
    return continueAfter(from, std::move(*lhs));
  }

  // The prefix operators, loosest row first, then the term. An operator whose first character
  // is not next fails without consuming, so only the one that starts with it is tried.
  std::optional<Formula> primary() {
    char32_t c = t_.peek();
    if (c == U'?' || c == U'!') {
      // A quantifier symbol that is no operator token leaves nothing that can begin an operand.
      if (!t_.op(c == U'?' ? "?" : "!")) return std::nullopt;
      Var v;
      if (!t_.variable(v) || !t_.op(":")) return std::nullopt;
      std::optional<Formula> body = expr(kQuantifiers);
      if (!body) return std::nullopt;
      return Quant(c == U'?' ? QuantKind::E : QuantKind::A, std::move(v), std::move(*body));
    }
    if (c == U'~') {
      if (!t_.op("~")) return std::nullopt;
      std::optional<Formula> operand = expr(kNegation);
      if (!operand) return std::nullopt;
      return Neg(std::move(*operand));
    }
    return term();
  }

  std::optional<Formula> term() {
    if (t_.symbol('(')) {
      std::optional<Formula> f = expr(kQuantifiers);
      if (!f || !t_.symbol(')')) return std::nullopt;
      return f;
    }
    Var name;
    if (!t_.variable(name) || !t_.symbol('(')) return std::nullopt;
    args_.clear();
    Var arg;
    if (t_.variable(arg)) {
      args_.push_back(arg);
      while (t_.symbol(',')) {
        if (!t_.variable(arg)) return std::nullopt;
        args_.push_back(arg);
      }
    }
    if (!t_.symbol(')')) return std::nullopt;
    return Atom(std::move(name), std::span<const Var>(args_));
  }

  // The infix operators of the levels from `from` on, in table order; each one taken continues
  // the loop, as the continuation does.
  std::optional<Formula> continueAfter(Level from, Formula lhs) {
    for (;;) {
      char32_t c = t_.peek();
      std::optional<Formula> rhs;
      if (c == U'<' && from <= kEquiv && t_.op("<=>")) {
        if (!(rhs = expr(kRevImpl))) return std::nullopt;
        lhs = Bool(BoolKind::C, impl(lhs, *rhs), impl(*rhs, lhs));
      } else if (c == U'<' && !t_.broken() && from <= kRevImpl && t_.op("<=")) {
        if (!(rhs = expr(kRevImpl))) return std::nullopt;
        lhs = impl(*rhs, lhs);
      } else if (c == U'=' && from <= kImpl && t_.op("=>")) {
        if (!(rhs = expr(kImpl))) return std::nullopt;
        lhs = impl(lhs, *rhs);
      } else if (c == U'|' && from <= kOr && t_.op("|")) {
        if (!(rhs = expr(kAnd))) return std::nullopt;
        lhs = Bool(BoolKind::D, lhs, *rhs);
      } else if (c == U'&' && from <= kAnd && t_.op("&")) {
        if (!(rhs = expr(kNegation))) return std::nullopt;
        lhs = Bool(BoolKind::C, lhs, *rhs);
      } else {
        if (t_.broken()) return std::nullopt;
        return lhs;
      }
    }
  }

  Tokens& t_;
  std::vector<Var> args_;  // the arguments of the atom being read (arguments are names only)
};

// Tokens through the token layer's untracked steps, character by character.
class UntrackedTokens {
 public:
  explicit UntrackedTokens(ParseState& s) : s_(s) {}

  char32_t peek() { return s_.peek(); }
  // Whether the reserved operator is next; a broken white space after it ends the reading.
  bool op(const char* name) {
    Outcome o = untracked::reservedOp(s_, name);
    if (o == Outcome::ConsumedError) broken_ = true;
    return o == Outcome::ConsumedOk;
  }
  bool symbol(char c) {
    const char text[] = {c, 0};
    return untracked::symbol(s_, text) == Outcome::ConsumedOk;
  }
  bool variable(Var& v) {
    std::size_t from = 0, to = 0;
    if (untracked::identifier(s_, from, to) != Outcome::ConsumedOk) return false;
    v = Var(s_.textView(from, to));
    return true;
  }
  bool broken() const { return broken_; }
  bool deeper() {
    checkStack();
    return true;
  }
  bool finish() { return true; }

 private:
  ParseState& s_;
  bool broken_ = false;
};

// Tokens over the bytes of the decoded text, for the sentences that keep to ASCII outside line
// comments and use no block comment, which is nearly all of them. The reader keeps a cursor of
// its own and sets the position only at the end, counting the line breaks it passed. Wherever
// the sentence leaves that subset it gives up, and UntrackedTokens read the sentence from its
// start.
class AsciiTokens {
 public:
  explicit AsciiTokens(ParseState& s) : s_(s), start_(s.cursor()), at_(s.offset()) { refresh(); }

  // The next character when it is ASCII, Input::kEnd at the end, otherwise Input::kInvalid,
  // which no token begins with.
  char32_t peek() { return byteAt(at_); }

  bool op(const char* name) {
    std::size_t n = 0;
    while (name[n] != 0 && byteAt(at_ + n) == static_cast<unsigned char>(name[n])) ++n;
    if (name[n] != 0) return false;
    if (isOpLetter(byteAt(at_ + n))) return false;
    at_ += n;
    return whiteSpace();
  }

  bool symbol(char c) {
    if (peek() != static_cast<unsigned char>(c)) return false;
    ++at_;
    return whiteSpace();
  }

  bool variable(Var& v) {
    char32_t b = peek();
    if (!isAsciiLetter(b) || b >= 0x80) return false;
    std::size_t from = at_;
    for (;;) {
      ++at_;
      b = peek();
      if (b == Input::kInvalid) return giveUp();  // a letter of another script may go on
      if (b == Input::kEnd || !(isIdentLetterClass(b) || isExtraIdentLetter(b))) break;
    }
    std::string_view name = text_.substr(from, at_ - from);
    for (const char* word : languageDef.reservedNames) {
      if (name == word) return giveUp();
    }
    v = names_.get(name);
    return whiteSpace();
  }

  bool broken() const { return false; }

  // Well before the end of the stack this reader hands the sentence on, so that how deep
  // sentences may nest is decided by UntrackedTokens alone.
  bool deeper() {
    constexpr std::uintptr_t kMargin = std::uintptr_t{64} << 20;
    auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (detail::stackLimit != 0 && frame < detail::stackLimit + kMargin) return giveUp();
    return true;
  }

  // After anything irregular the cursor may stand anywhere, whatever was built since.
  bool finish() {
    if (irregular_) return false;
    s_.advanceTo(at_, positionAt(at_));
    return true;
  }

 private:
  void refresh() { text_ = s_.decodedText(); }

  bool giveUp() {
    irregular_ = true;
    return false;
  }

  char32_t byteAt(std::size_t offset) {
    if (offset < text_.size()) {
      auto b = static_cast<unsigned char>(text_[offset]);
      return b < 0x80 ? b : Input::kInvalid;
    }
    char32_t c = s_.peekAt(offset);  // decodes further
    refresh();
    return c == Input::kEnd || c < 0x80 ? c : Input::kInvalid;
  }

  static bool isBlank(char32_t b) { return b == U' ' || (b >= U'\t' && b <= U'\r'); }

  // White space of blanks and line comments; gives up where it holds anything else that the
  // white space of the language may hold.
  bool whiteSpace() {
    for (;;) {
      char32_t b = peek();
      if (isBlank(b)) {
        ++at_;
        continue;
      }
      if (b == Input::kInvalid) {
        // A blank of another script would be white space too.
        char32_t c = s_.peekAt(at_);
        refresh();
        return c != Input::kInvalid && text::isWhiteSpace(c) ? giveUp() : true;
      }
      if (b != U'/') return true;
      char32_t next = byteAt(at_ + 1);
      if (next == U'*') return giveUp();
      if (next != U'/') return true;
      at_ += 2;
      // Up to the line feed; the decoded text holds whole characters, none of whose bytes is one.
      for (;;) {
        if (at_ >= text_.size()) {
          char32_t c = s_.peekAt(at_);
          refresh();
          if (c == Input::kEnd) return true;
          if (c == Input::kInvalid) return giveUp();
          continue;
        }
        if (text_[at_] == '\n') break;
        ++at_;
      }
    }
  }

  // The position at an offset past the start: line feeds counted, and on the last line one
  // column a character, tabs to their stops.
  SourcePos positionAt(std::size_t end) const {
    SourcePos pos = start_.pos;
    std::string_view read = text_.substr(start_.offset, end - start_.offset);
    std::size_t lastLine = read.rfind('\n');
    std::size_t from = 0;
    if (lastLine != std::string_view::npos) {
      pos.line += static_cast<std::int64_t>(std::count(read.begin(), read.end(), '\n'));
      pos.column = 1;
      from = lastLine + 1;
    }
    for (std::size_t i = from; i < read.size(); ++i) {
      auto b = static_cast<unsigned char>(read[i]);
      if ((b & 0xC0) == 0x80) continue;  // within a character
      advancePos(pos, b == '\t' ? U'\t' : U'x');
    }
    return pos;
  }

  // The names read last, so that the names a sentence repeats are found without hashing.
  class RecentNames {
   public:
    Var get(std::string_view name) {
      std::size_t slot = (name.size() * 31 + static_cast<unsigned char>(name.front()) * 7 +
                          static_cast<unsigned char>(name.back())) %
                         kSlots;
      Entry& e = entries_[slot];
      if (e.name == name) return e.var;
      e.var = Var(name);
      e.name = e.var.name();
      return e.var;
    }

   private:
    static constexpr std::size_t kSlots = 64;
    struct Entry {
      std::string_view name;
      Var var;
    };
    std::array<Entry, kSlots> entries_{};
  };

  ParseState& s_;
  ParseState::Cursor start_;
  std::size_t at_;
  std::string_view text_;
  RecentNames names_;
  bool irregular_ = false;
};

template <class Tokens>
std::optional<Formula> readSentence(ParseState& s) {
  Tokens tokens(s);
  return SentenceGrammar<Tokens>(tokens).sentence();
}

Reply<Formula> SentenceStep::operator()(ParseState& s) const {
  if (!s.tracking()) {
    ParseState::Cursor start = s.cursor();
    if (std::optional<Formula> f = readSentence<AsciiTokens>(s)) {
      return okReply(Outcome::ConsumedOk, s.bare(), std::move(*f));
    }
    s.restore(start);
    std::optional<Formula> f = readSentence<UntrackedTokens>(s);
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
