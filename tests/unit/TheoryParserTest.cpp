/*
 * Checks that specification text turns into the expected formula, syntax report or fatal failure.
 * Text goes through read, which packs the result into an Outcome; readBoth runs it once through
 * parseSpecification and once through the grammar's steps, compares the two outcomes and hands on
 * the first. Tables of worked results, error texts and seeded random texts build on readBoth,
 * while huge and deep inputs call read directly on a large stack. The closing tests write bytes to
 * temporary files and check parseTheoryFile, including what it prints on standard output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>

#include "Error.h"
#include "FormulaNotation.h"
#include "Stack.h"
#include "TheoryParser.h"

namespace quorbel {
namespace {

using notation::A;
using notation::at;
using notation::C;
using notation::D;
using notation::E;
// The operands change places, so `a() <= b() => c()` is expected as impl(impl(b, c), a).
Formula revImpl(Formula a, Formula b) { return impl(b, a); }
// Each operand occurs twice in the result, so a left-nested chain such as `a <=> b <=> c` holds
// the whole inner equivalence twice.
Formula equiv(Formula a, Formula b) { return C(impl(a, b), impl(b, a)); }

// The outcome of reading a whole specification.
struct Outcome {
  // read sets exactly one of these three fields. Both the printing and same test theory first and
  // rely on that.
  std::optional<Formula> theory;
  std::optional<std::string> report;   // rendered syntax error
  std::optional<std::string> failure;  // a fatal error of the input

  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    if (o.theory) return os << showFormula(*o.theory);
    if (o.report) return os << "report " << *o.report;
    return os << "failure " << o.failure.value_or("?");
  }
};
bool same(const Outcome& x, const Outcome& y) {
  // A theory on one side alone is a mismatch, so both must be present before they are
  // dereferenced. Without theories the optionals are compared directly, and two empty ones count
  // as equal.
  if (x.theory || y.theory) return x.theory && y.theory && *x.theory == *y.theory;
  return x.report == y.report && x.failure == y.failure;
}

// As the program reads it, or only through the grammar's steps with errors tracked.
enum class Way { Program, Steps };

// chunk: how many bytes the source hands over at a time.
Outcome read(const std::string& text, Way way = Way::Program,
             std::size_t chunk = std::size_t{1} << 16) {
  StringSource source(text, chunk);
  // The name "spec" becomes the prefix of decoding failures, which are compared in full further
  // down.
  Input input(source, Encoding::utf8(), "spec");
  try {
    if (way == Way::Program) {
      ParseResult<Formula> r = parseSpecification(input);
      if (r.value) return {r.value, std::nullopt, std::nullopt};
      return {std::nullopt, renderParseError(*r.error), std::nullopt};
    }
    auto r = runStep(specification, input, true);
    if (r.value) return {r.value, std::nullopt, std::nullopt};
    return {std::nullopt, renderParseError(r.error), std::nullopt};
  } catch (const Error& e) {
    // Syntax errors come back as values above, so an exception here means the input could not be
    // read at all, for instance because of an undecodable byte.
    return {std::nullopt, std::nullopt, e.message()};
  }
}

// Both ways must agree; the program's outcome is returned.
Outcome readBoth(const std::string& text, std::size_t chunk = std::size_t{1} << 16) {
  // The chunk size goes to the program's way alone. The steps read with the default size, so a
  // result that depends on where a chunk ends shows up as a disagreement.
  Outcome program = read(text, Way::Program, chunk);
  Outcome steps = read(text, Way::Steps);
  EXPECT_TRUE(same(program, steps)) << "on \"" << text << "\": " << program << " / " << steps;
  return program;
}

struct Case {
  const char* text;
  Formula expected;
};

void expectTheories(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Outcome o = readBoth(c.text);
    // Must be an ASSERT, since the next check dereferences the theory. It returns from this
    // function, so the remaining cases of the table are not run after such a failure.
    ASSERT_TRUE(o.theory) << c.text << ": " << o;
    EXPECT_EQ(*o.theory, c.expected)
        << c.text << ": " << showFormula(*o.theory) << " instead of " << showFormula(c.expected);
  }
}

// Empty text and text made of comments alone give TrueF. A negated left side of `=>` loses its
// negation, so `~ p() => q()` is D(p, q) and not D(Neg(Neg(p)), q), whereas a written `~ ~ p()`
// keeps both.
TEST(Grammar, GivesTheWorkedResults) {
  Formula p = at("p"), q = at("q");
  expectTheories({
      {"", TrueF()},
      {"  // only a comment\n /* and /* a nested */ one */ ", TrueF()},
      {"p().", p},
      {"p(X, Y). q().", C(at("p", {"X", "Y"}), q)},
      {"p() => q().", D(Neg(p), q)},
      {"~ p() => q().", D(p, q)},
      {"p() <= q().", D(Neg(q), p)},
      {"p() <=> q().", C(D(Neg(p), q), D(Neg(q), p))},
      {"~ ~ p().", Neg(Neg(p))},
      {"! X : p(X) & q(X).", A("X", C(at("p", {"X"}), at("q", {"X"})))},
      {"? P : ! X : P(X) | ~ P(X).", E("P", A("X", D(at("P", {"X"}), Neg(at("P", {"X"})))))},
  });
}

// The rows fix this order from tightest to loosest: `~`, `&`, `|`, `=>`, `<=`, `<=>`. `&`, `|` and
// `<=>` group to the left, `=>` and `<=` to the right. A quantifier's body reaches as far right as
// it can, even below `~` or as a right operand, until a closing parenthesis or the full stop ends
// it.
TEST(Grammar, GroupsOperatorsByPrecedence) {
  Formula a = at("a"), b = at("b"), c = at("c"), d = at("d");
  expectTheories({
      {"a() & b() & c().", C(C(a, b), c)},
      {"a() | b() & c() | d().", D(D(a, C(b, c)), d)},
      {"a() => b() => c().", impl(a, impl(b, c))},
      {"a() => b() | c() => d().", impl(a, impl(D(b, c), d))},
      {"a() => b() <= c().", revImpl(impl(a, b), c)},
      {"a() <= b() => c().", revImpl(a, impl(b, c))},
      {"a() <=> b() <=> c().", equiv(equiv(a, b), c)},
      {"a() <=> b() => c().", equiv(a, impl(b, c))},
      {"~ a() & b().", C(Neg(a), b)},
      {"~ ~ a().", Neg(Neg(a))},
      {"! X : a() & b().", A("X", C(a, b))},
      {"a() & ! X : b() | c().", C(a, A("X", D(b, c)))},
      {"~ ! X : a() & b().", Neg(A("X", C(a, b)))},
      {"( ! X : a() ) & b().", C(A("X", a), b)},
      {"a() => ? X : b() => c().", impl(a, E("X", impl(b, c)))},
      {"a() | ~ b() | c().", D(D(a, Neg(b)), c)},
      {"a() <= b() <= c().", revImpl(a, revImpl(b, c))},
      {"~ a() <=> ~ b().", equiv(Neg(a), Neg(b))},
  });
}

TEST(Grammar, ReadsTokensAsTheTokenLayerDefines) {
  Formula p = at("p"), q = at("q");
  // A hyphen without spaces belongs to the name, so `X-Y` is one argument. Comments nest, carriage
  // returns and the no-break space count as white space, and a name may hold a combining accent.
  // Words that merely start like a reserved one, such as `true_1`, stay ordinary names.
  expectTheories({
      {"p()&q().", C(p, q)},
      {"p() & ~q().", C(p, Neg(q))},
      {"p()& ~q().", C(p, Neg(q))},
      {"~ ~p().", Neg(Neg(p))},
      {"? X:p(X).", E("X", at("p", {"X"}))},
      {"! X : p(X).", A("X", at("p", {"X"}))},
      {"p(X-Y).", at("p", {"X-Y"})},
      {"p(X).q(Y).", C(at("p", {"X"}), at("q", {"Y"}))},
      {"p().q().", C(p, q)},
      {"/* a /* b */ c */ p().", p},
      {"p /* c */ ( X // c\n , Y ) .", at("p", {"X", "Y"})},
      {"p(X,\n  Y)\n& q(). r().", C(C(at("p", {"X", "Y"}), q), at("r"))},
      {"? p : p().", E("p", p)},
      {"P(a).", at("P", {"a"})},
      {"! X : ! X : p(X).", A("X", A("X", at("p", {"X"})))},
      {"( p() & q() ).", C(p, q)},
      {"p(True, falsehood, true_1).", at("p", {"True", "falsehood", "true_1"})},
      {"p(). // no line feed at the end", p},
      {"p(). /* c */\n\n", p},
      {"p()\xC2\xA0&\xC2\xA0q().", C(p, q)},
      {"p(X,\r\n Y).\r\nq().\r\n", C(at("p", {"X", "Y"}), q)},
      {"Zo\xC3\xA9(x\xCC\x81).", at("Zo\xC3\xA9", {"x\xCC\x81"})},
  });
  // In turn: `:` runs straight into `~`, a hyphen stands apart from its name, the outer comment is
  // left open after the inner one closes, and an operand is missing between two operators.
  for (const char* bad : {"? X :~p(X).", "p(X - Y).", "/* a /* b */ p().", "p() & & q()."}) {
    EXPECT_TRUE(readBoth(bad).report) << bad;
  }
}

TEST(Grammar, RejectsWhateverFollowsTheLastSentence) {
  // After the last sentence only white space and comments may stand. Where no further sentence
  // begins, the failed attempt to begin one and the end of input are reported together, unless
  // that attempt read on to a later place.
  const std::string sentenceOrEnd =
      "expecting \"?\", \"!\", \"~\", \"(\", identifier or end of input";
  // Reports are compared as whole strings, so positions count too. A tab moves column 1 to column
  // 9. Code points such as the byte order mark are shown as decimal numbers, U+2200 as 8704. After
  // `~`, the column is one past the offending character: in `~& p().` the `&` stands in column 2
  // and the report says 3. A reserved word is likewise reported just behind its last letter.
  struct Row {
    const char* text;
    std::string report;
  } rows[] = {
      {"in_p(in_a). 42 garbage", "(line 1, column 13):\nunexpected \"4\"\n" + sentenceOrEnd},
      {"? p : ! X : in_d(X) => p(X).\n% each marked vertex\n! X : in_d(X) => ~ p(X).\n",
       "(line 2, column 1):\nunexpected \"%\"\n" + sentenceOrEnd},
      {"in_p(in_a)..", "(line 1, column 12):\nunexpected \".\"\n" + sentenceOrEnd},
      {"\xEF\xBB\xBFin_p().", "(line 1, column 1):\nunexpected \"\\65279\"\n" + sentenceOrEnd},
      {"in_p(). */", "(line 1, column 9):\nunexpected \"*\"\n" + sentenceOrEnd},
      {"in_p(). ~~in_q().", "(line 1, column 11):\nunexpected '~'\nexpecting end of \"~\""},
      {"in_p(). true. in_q().",
       "(line 1, column 13):\nunexpected reserved word \"true\"\nexpecting letter or digit"},
      {"false. p().",
       "(line 1, column 6):\nunexpected reserved word \"false\"\nexpecting letter or digit"},
      {"1p().", "(line 1, column 1):\nunexpected \"1\"\n" + sentenceOrEnd},
      {"p(). _p().", "(line 1, column 6):\nunexpected \"_\"\n" + sentenceOrEnd},
      {"/* c */ & p().", "(line 1, column 9):\nunexpected \"&\"\n" + sentenceOrEnd},
      {"p().\n\t) p().", "(line 2, column 9):\nunexpected \")\"\n" + sentenceOrEnd},
      {"p(). /x", "(line 1, column 6):\nunexpected \"/\"\n" + sentenceOrEnd},
      {"p(). \"", "(line 1, column 6):\nunexpected \"\\\"\"\n" + sentenceOrEnd},
      {"p(). \xE2\x88\x80 X : p(X).",
       "(line 1, column 6):\nunexpected \"\\8704\"\n" + sentenceOrEnd},
      {"~& p().", "(line 1, column 3):\nunexpected '&'\nexpecting end of \"~\""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(readBoth(r.text).report, r.report) << r.text;
  }
}

TEST(Grammar, FindsTheErrorOfStrayTextWithoutReadingTheSentencesAgain) {
  // The fast parse has the exact error itself, so a failure after the last sentence costs no
  // second reading of the file, nor the depth that a second reading with errors tracked would
  // allow.
  StringSource source("p(). ( q() ).\n~ r(). 42");
  Input input(source, Encoding::utf8(), "spec");
  // With false the state runs without error tracking, in contrast to the true that read passes to
  // runStep.
  ParseState state(input, false);
  Reply<Formula> reply = specification(state);
  ASSERT_FALSE(reply.ok());
  EXPECT_TRUE(state.isExactFailure(reply.error));
  EXPECT_EQ(renderParseError(state.errorValue(reply.error)),
            "(line 2, column 8):\nunexpected \"4\"\n"
            "expecting \"?\", \"!\", \"~\", \"(\", identifier or end of input");
}

TEST(Grammar, CountsColumnsOfCarriageReturnsAndTabs) {
  // The carriage return takes one column and starts no new line: it stands in column 7, so the
  // parenthesis is in column 8.
  EXPECT_EQ(
      readBoth("p() & \r).").report,
      "(line 1, column 8):\nunexpected \")\"\nexpecting \"?\", \"!\", \"~\", \"(\" or identifier");
  // Columns count characters, not bytes. The two Greek letters take four bytes but fill columns 3
  // and 4, which puts the semicolon in column 6.
  EXPECT_EQ(readBoth("p(\xCE\xBB\xCE\xBB ; ).").report,
            "(line 1, column 6):\nunexpected \";\"\nexpecting \",\" or \")\"");
}

TEST(Grammar, ReportsTheWholeChainOfExpectations) {
  // The continuations inside the right operands are tried before the outer one.
  EXPECT_EQ(readBoth("a() => b() => c()").report,
            "(line 1, column 18):\nunexpected end of input\n"
            "expecting \"=>\", \"|\", \"&\", \"<=>\", \"<=\" or \".\"");
}

TEST(Grammar, DecodesOnlyWhatItLooksAt) {
  const std::string invalid = "spec: hGetContents: invalid argument (invalid byte sequence)";
  // Beyond the character where reading stops nothing is decoded: it is the syntax error.
  for (const char* text : {"p(). 42 \xFF", "p(). ~~\xFF", "p(). q(X, Y). true \xFF",
                           "p(). & \xFF\xFE", "in_p(). 42 \xFF\xFE in_q()."}) {
    EXPECT_TRUE(readBoth(text).report) << text;
  }
  // Before it, the undecodable character ends the run.
  for (const char* text : {"p(\xFF).", "p() & \xFF", "p(). \xFF", "\xFF", "p(). /\xFF",
                           "p() /* \xFF */.", "p(X) & q(\xFF", "p(). tru\xFF"}) {
    EXPECT_EQ(readBoth(text).failure, invalid) << text;
  }
}

// ---------------------------------------------------------------------------------------------
// Size and depth

std::string repeat(const std::string& piece, std::size_t n) {
  std::string out;
  out.reserve(piece.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Follows one side of a chain of nodes, counting them.
std::size_t chainLength(const Formula& f, const Formula& (*next)(const Formula&),
                        bool (*isLink)(const Formula&)) {
  std::size_t n = 0;
  // A loop rather than recursion, so measuring a chain of 100,000 nodes needs no stack depth.
  // isLink is asked before next, because next fits just the kind of node that isLink accepts.
  for (const Formula* g = &f; isLink(*g); g = &next(*g)) ++n;
  return n;
}

TEST(Grammar, ReadsHugeAndDeepSpecifications) {
  using Next = const Formula& (*)(const Formula&);
  using IsLink = bool (*)(const Formula&);
  // chainLength keeps the address of what these return, so they must yield references into the
  // tree. Without the written return type a lambda would return by value and not convert to Next.
  Next right = [](const Formula& f) -> const Formula& { return f.right(); };
  Next left = [](const Formula& f) -> const Formula& { return f.left(); };
  Next operand = [](const Formula& f) -> const Formula& { return f.operand(); };
  Next body = [](const Formula& f) -> const Formula& { return f.body(); };
  IsLink isC = [](const Formula& f) { return f.isBool(BoolKind::C); };
  IsLink isD = [](const Formula& f) { return f.isBool(BoolKind::D); };
  IsLink isNeg = [](const Formula& f) { return f.isNeg(); };
  IsLink isQuant = [](const Formula& f) { return f.isQuant(QuantKind::A); };
  IsLink never = [](const Formula&) { return false; };
  // n operators join n + 1 operands, hence a chain of exactly n links. In the first row 1,000,000
  // sentences are joined by 999,999 conjunctions, which nest to the right, unlike a written `&`.
  const std::size_t n = 100'000;
  struct Row {
    std::string text;
    Next next;
    IsLink isLink;
    std::size_t length;
    std::vector<Way> ways;
  } rows[] = {
      {repeat("p(X). ", 1'000'000), right, isC, 999'999, {Way::Program}},
      // Errors are found by the steps, so they must manage the same depths.
      {repeat("p() & ", n) + "p().", left, isC, n, {Way::Program, Way::Steps}},
      {repeat("p() => ", n) + "p().", right, isD, n, {Way::Program, Way::Steps}},
      {repeat("(", n) + "p()" + repeat(")", n) + ".", right, never, 0, {Way::Program, Way::Steps}},
      {repeat("~ ", n) + "p().", operand, isNeg, n, {Way::Program, Way::Steps}},
      {repeat("! X : ", n) + "p(X).", body, isQuant, n, {Way::Program, Way::Steps}},
  };
  // Parsing, comparing and destroying the deep formulas all happen inside this lambda. A failed
  // ASSERT returns from the lambda and so skips the two error checks at its end as well.
  runWithLargeStack([&] {
    for (const Row& r : rows) {
      for (Way way : r.ways) {
        Outcome o = read(r.text, way);
        ASSERT_TRUE(o.theory) << r.text.substr(0, 20);
        EXPECT_EQ(chainLength(*o.theory, r.next, r.isLink), r.length) << r.text.substr(0, 20);
        // Parentheses leave no node behind, so there is no chain to measure and the result is
        // compared with the bare atom instead.
        if (r.length == 0) {
          EXPECT_EQ(*o.theory, at("p"));
        }
      }
    }
    // Syntax errors at the end of deep input are reported with their whole error value.
    EXPECT_EQ(read(repeat("p() => ", n) + "p()").report,
              "(line 1, column " + std::to_string(7 * n + 4) +
                  "):\nunexpected end of input\n"
                  "expecting \"=>\", \"|\", \"&\", \"<=>\", \"<=\" or \".\"");
    EXPECT_EQ(read(repeat("(", n) + "p()").report,
              "(line 1, column " + std::to_string(n + 4) +
                  "):\nunexpected end of input\n"
                  "expecting \"<=>\", \"<=\", \"=>\", \"|\", \"&\" or \")\"");
  });
}

// ---------------------------------------------------------------------------------------------
// The program reads well-formed sentences on a path of its own; it must agree with the steps on
// every input, well-formed or not.

class RandomSpecification {
 public:
  // A fixed seed gives the same sequence of texts on each run, so a disagreement can be
  // reproduced.
  explicit RandomSpecification(unsigned seed) : random_(seed) {}

  std::string next() {
    std::string out;
    // From 0 to 3 sentences, so the empty specification occurs too.
    int sentences = pick(4);
    for (int i = 0; i < sentences; ++i) {
      formula(out, 0);
      gap(out);
      out += '.';
      gap(out);
    }
    // About one text in three is damaged; the others can still be ill-formed through the names and
    // gaps chosen.
    if (pick(3) == 0) damage(out);
    return out;
  }

 private:
  // Gives 0 to n - 1; n must be positive. Taking the remainder of the raw generator output avoids
  // the standard distributions, whose results may differ between library implementations.
  int pick(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  void gap(std::string& out) {
    // Repeated entries act as weights: three of the twelve are empty, which puts tokens side by
    // side and yields runs such as `~~` that the token rules refuse. Line comments carry their own
    // line feed, so they do not swallow the text that follows.
    const char* gaps[] = {"",   "",        "",       " ",    " ",     "\n",
                          "\t", "/* c */", "// c\n", "\r\n", "\n\t ", "// \xC3\xA9\t\n"};
    out += gaps[pick(static_cast<int>(std::size(gaps)))];
  }
  void name(std::string& out) {
    // `true` is reserved, so a sentence beginning with it is rejected even without damage.
    const char* names[] = {"p", "q", "X", "Y", "in_a", "x-1", "true", "Zo\xC3\xA9", "p'"};
    out += names[pick(static_cast<int>(std::size(names)))];
  }
  void formula(std::string& out, int depth) {
    // Below depth 4 just the atom cases 0 and 1 remain, which ends the recursion. Otherwise 2 of 9
    // choices are atoms, 2 binary operators, 1 a negation, 1 a quantifier and 3 parentheses.
    int choice = depth > 4 ? pick(2) : pick(9);
    switch (choice) {
      case 0:
      case 1: {
        name(out);
        gap(out);
        out += '(';
        int args = pick(3);
        for (int i = 0; i < args; ++i) {
          if (i > 0) out += ',';
          gap(out);
          name(out);
          gap(out);
        }
        out += ')';
        break;
      }
      case 2:
      case 3: {
        const char* ops[] = {"&", "|", "=>", "<=", "<=>"};
        // Operands get no parentheses of their own, so the text mixes operators freely and leaves
        // the grouping to the parser.
        formula(out, depth + 1);
        gap(out);
        out += ops[pick(5)];
        gap(out);
        formula(out, depth + 1);
        break;
      }
      case 4:
        out += '~';
        gap(out);
        formula(out, depth + 1);
        break;
      case 5:
        out += pick(2) ? '!' : '?';
        gap(out);
        name(out);
        gap(out);
        out += ':';
        gap(out);
        formula(out, depth + 1);
        break;
      default:
        out += '(';
        gap(out);
        formula(out, depth + 1);
        gap(out);
        out += ')';
        break;
    }
  }
  void damage(std::string& out) {
    const char* junk[] = {"(", ")", ",", ".", "&",    "~",    ":",  "!", "/*", "*/",          "//",
                          "<", "=", ">", "|", "\xFF", "\xCE", "42", "_", " ",  "\xEF\xBB\xBF"};
    // The remainder by size is skipped for an empty text, where it would divide by zero. Such a
    // text can then only receive an insertion.
    std::size_t where = out.empty() ? 0 : random_() % out.size();
    if (pick(2) == 0 && !out.empty()) {
      // Removes 1 to 3 bytes, fewer at the end of the text, where erase stops. It works on bytes,
      // so it can cut a two-byte letter in half and leave invalid UTF-8.
      out.erase(where, 1 + random_() % 3);
    } else {
      out.insert(where, junk[pick(static_cast<int>(std::size(junk)))]);
    }
  }

  std::mt19937 random_;
};

TEST(Grammar, ReadsEveryInputAsItsStepsDo) {
  RandomSpecification generate(2024);
  int theories = 0, reports = 0, failures = 0;
  for (int i = 0; i < 20'000; ++i) {
    // Sources that hand over a few bytes at a time end the decoded text inside tokens.
    Outcome o = readBoth(generate.next(), i % 4 == 0 ? 1 + i % 7 : std::size_t{1} << 16);
    theories += o.theory.has_value();
    reports += o.report.has_value();
    failures += o.failure.has_value();
    // Stops at the first disagreement instead of repeating it for thousands of texts. The counts
    // below may then fall short merely because the loop ended early.
    if (testing::Test::HasFailure()) break;
  }
  // The inputs reach all three ends.
  EXPECT_GT(theories, 5'000);
  EXPECT_GT(reports, 2'000);
  EXPECT_GT(failures, 50);
}

// ---------------------------------------------------------------------------------------------
// Reading the file

class TempFile {
 public:
  explicit TempFile(const std::string& bytes) {
    // mkstemp writes the final name over the X characters, so this must be a writable array, and
    // path_ is set after the call.
    char name[] = "/tmp/quorbel-parser-XXXXXX";
    int fd = mkstemp(name);
    path_ = name;
    // The stream takes over the descriptor, so fclose closes both. It also flushes the bytes,
    // which must be on file before a test parses the path.
    std::FILE* f = fdopen(fd, "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The report on standard output and the failure of a file that does not parse.
std::pair<std::string, std::string> parseFailure(const std::string& path) {
  testing::internal::CaptureStdout();
  // Stays in place if parsing succeeds, so an unexpected success shows up in the comparison.
  std::string failure = "no failure";
  try {
    parseTheoryFile(path);
  } catch (const Error& e) {
    failure = e.message();
  }
  return {testing::internal::GetCapturedStdout(), failure};
}

TEST(ParseTheoryFile, ReadsTheFileLazily) {
  TempFile parses("p(X). q(). // end\n");
  EXPECT_EQ(parseTheoryFile(parses.path()), C(at("p", {"X"}), at("q")));
  const std::string stray =
      "unexpected \"}\"\nexpecting \"?\", \"!\", \"~\", \"(\", identifier or end of input\n";
  // A large file read in chunks, with undecodable bytes beyond the stray character.
  TempFile large(repeat("p(X) & q(X). ", 100'000) + "} " + std::string(1 << 20, '\xFF'));
  EXPECT_EQ(parseFailure(large.path()),
            std::make_pair("(line 1, column 1300001):\n" + stray,
                           std::string("user error (parse error)")));
  TempFile bad("p(X). q(\xFF).");
  // An undecodable byte prints nothing on standard output, and the failure names the file's path.
  EXPECT_EQ(parseFailure(bad.path()),
            std::make_pair(std::string(),
                           bad.path() + ": hGetContents: invalid argument (invalid byte sequence)"));
}

}  // namespace
}  // namespace quorbel
