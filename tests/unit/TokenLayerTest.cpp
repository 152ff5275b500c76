/*
 * Checks the lexical layer of the parser: character classes, white space with nested comments,
 * identifiers, reserved operators and punctuation. Each test runs one token parser on a short text
 * and compares its outcome, its position and the exact list of pending error messages, which is
 * kept even after a success. The last tests compare runs with and without error tracking on random
 * texts and skip very long runs of blanks and comment text.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <random>

#include "ParseMessages.h"
#include "TokenLayer.h"

namespace quorbel {
namespace {

using K = MessageKind;

using namespace testing_support;

// The pending error left by white space that stops at a character c.
std::vector<Msg> whiteSpaceStopsAt(const std::string& c) { return {E(""), S(c), S(c), S(c)}; }

// Keeps the lists in argument order. Messages are compared as a sequence, so the order in which
// the parser merged them is part of what is expected.
template <class... Lists>
std::vector<Msg> concat(Lists... lists) {
  std::vector<Msg> out;
  (out.insert(out.end(), lists.begin(), lists.end()), ...);
  return out;
}

TEST(CharacterClasses, FollowTheUnicodeCategoriesAndTheListedSpaces) {
  for (char32_t c :
       {U'\t', U'\n', U'\v', U'\f', U'\r', U' ', char32_t{0xA0}, char32_t{0x1680}, char32_t{0x180E},
        char32_t{0x2000}, char32_t{0x200A}, char32_t{0x202F}, char32_t{0x205F}, char32_t{0x3000}}) {
    // The cast makes a failure print the code point as a number.
    EXPECT_TRUE(isSpaceChar(c)) << static_cast<std::uint32_t>(c);
  }
  // Some of these are separators or invisible characters in Unicode, such as U+0085, U+2028 and
  // U+FEFF, yet they do not count as white space here.
  for (char32_t c : {char32_t{0}, char32_t{0x1C}, char32_t{0x85}, char32_t{0x200B},
                     char32_t{0x2028}, char32_t{0x2029}, char32_t{0xFEFF}, U'_'}) {
    EXPECT_FALSE(isSpaceChar(c)) << static_cast<std::uint32_t>(c);
  }
  // Lu, Ll, Lt, Lm, Lo start identifiers; marks and numbers only continue them.
  for (char32_t c :
       {U'a', U'Z', char32_t{0xE9}, char32_t{0x1C5}, char32_t{0x2B0}, char32_t{0x5D0}}) {
    EXPECT_TRUE(isIdentStart(c)) << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(isIdentLetterClass(c)) << static_cast<std::uint32_t>(c);
  }
  for (char32_t c : {U'7', char32_t{0x300}, char32_t{0x903}, char32_t{0x20DD}, char32_t{0x661},
                     char32_t{0x2160}, char32_t{0xB2}}) {
    EXPECT_FALSE(isIdentStart(c)) << static_cast<std::uint32_t>(c);
    EXPECT_TRUE(isIdentLetterClass(c)) << static_cast<std::uint32_t>(c);
  }
  // Some of these characters, such as + and -, are also operator letters in the list below. They
  // can continue an identifier but not start one, so what comes before them decides how they are
  // read.
  for (char32_t c : {U'_', U'-', U'+', U'\'', U'"', U';', U'%', U'#'}) {
    EXPECT_FALSE(isIdentStart(c));
    EXPECT_TRUE(isExtraIdentLetter(c));
  }
  for (char c : std::string(":!#$%&*+./<=>?@\\^|-~")) EXPECT_TRUE(isOpLetter(c)) << c;
  for (char c : std::string("(),;_'\"a1 ")) EXPECT_FALSE(isOpLetter(c)) << c;
}

TEST(WhiteSpace, SkipsSpacesAndNestedComments) {
  struct Row {
    const char* text;
    Outcome outcome;
    SourcePos end;
  } rows[] = {
      {"x", Outcome::EmptyOk, {1, 1}},
      {" \t\r\n x", Outcome::ConsumedOk, {2, 2}},
      {"// c /* \nx", Outcome::ConsumedOk, {2, 1}},
      {"// at the end", Outcome::ConsumedOk, {1, 14}},
      {"/* a /* b */ c */x", Outcome::ConsumedOk, {1, 18}},
      {"/*/ */x", Outcome::ConsumedOk, {1, 7}},
      {"/* x **/x", Outcome::ConsumedOk, {1, 9}},
      {"/* // */x", Outcome::ConsumedOk, {1, 9}},
      {"/**/ /**/\n// c\n  x", Outcome::ConsumedOk, {3, 3}},
      {"\xC2\xA0\xE3\x80\x80x", Outcome::ConsumedOk, {1, 3}},
      {"\xEF\xBB\xBFx", Outcome::EmptyOk, {1, 1}},
      {"*/", Outcome::EmptyOk, {1, 1}},
      {"/x", Outcome::EmptyOk, {1, 1}},
      {"/* a /* b */", Outcome::ConsumedError, {1, 13}},
  };
  for (const Row& r : rows) {
    auto result = run(whiteSpace, r.text);
    EXPECT_EQ(result.outcome, r.outcome) << r.text;
    EXPECT_EQ(isOk(r.outcome) ? result.position : result.error.pos, r.end) << r.text;
  }
}

TEST(WhiteSpace, ItsErrorsNameNoWhiteSpace) {
  auto stop = run(whiteSpace, "  q");
  EXPECT_EQ(stop.error.pos, (SourcePos{1, 3}));
  EXPECT_EQ(messages(stop.error), whiteSpaceStopsAt("\"q\""));
  // At a slash every alternative looks at the character after it.
  EXPECT_EQ(messages(run(whiteSpace, "/x").error),
            (std::vector<Msg>{E(""), S("\"/\""), S("\"x\""), S("\"x\"")}));
  // An unclosed comment: the pending error of the last run of comment text comes first.
  auto open = run(whiteSpace, "/* abc");
  // The opening of the comment has been consumed by then, so this is a consumed error and not an
  // empty one. The error lies just past the six characters read, at column 7.
  EXPECT_EQ(open.outcome, Outcome::ConsumedError);
  EXPECT_EQ(open.error.pos, (SourcePos{1, 7}));
  EXPECT_EQ(messages(open.error),
            (std::vector<Msg>{S(""), E("end of comment"), S(""), S(""), S(""), S("")}));
  // The five entries for the end of input come out as a single line in the rendered text.
  EXPECT_EQ(renderParseError(open.error),
            "(line 1, column 7):\nunexpected end of input\nexpecting end of comment");
  auto inner = run(whiteSpace, "/* a /* b */");
  EXPECT_EQ(messages(inner.error),
            (std::vector<Msg>{E("end of comment"), S(""), S(""), S(""), S("")}));
}

// Only the whole word in exact case is reserved: True, falsehood and true_1 are ordinary
// identifiers. The text after each name begins with a blank, which must not end up in the value.
TEST(Identifier, TakesTheLongestRunOfIdentifierLetters) {
  for (const char* name : {"x-1", "p'", "q;r", "n%2", "h#", "a+b", "Zo\xC3\xA9", "True", "TRUE",
                           "falsehood", "true_1", "x\xCC\x81", "n\xC2\xB2", "x\xE2\x85\xA0"}) {
    auto r = run(identifier, std::string(name) + " ,");
    EXPECT_EQ(r.outcome, Outcome::ConsumedOk) << name;
    EXPECT_EQ(r.value, name);
  }
  for (const char* text :
       {"_x", "1x", "'x", "-x", "\xCC\x81x", "\xE2\x85\xA0", "\xEF\xBB\xBFx", ""}) {
    auto r = run(identifier, text);
    EXPECT_EQ(r.outcome, Outcome::EmptyError) << text;
    // Stops here if the count differs, because the next line indexes into the list.
    ASSERT_EQ(messages(r.error).size(), 2u);
    EXPECT_EQ(messages(r.error)[0], E("identifier"));
  }
}

// The outcome is empty and the position stays at column 1, although the error points to column 5,
// just after the word. The word is given back, but the message still tells where reading had got
// to.
TEST(Identifier, ReportsReservedWordsAfterTheWord) {
  auto r = run(identifier, "true)");
  EXPECT_EQ(r.outcome, Outcome::EmptyError);
  EXPECT_EQ(r.position, (SourcePos{1, 1}));
  EXPECT_EQ(r.error.pos, (SourcePos{1, 5}));
  EXPECT_EQ(messages(r.error), (std::vector<Msg>{E("letter or digit"), S("\")\""), S("\")\""),
                                                 U("reserved word \"true\"")}));
  EXPECT_EQ(run(identifier, "false").error.pos, (SourcePos{1, 6}));
}

// Without a blank, the end of the name and the end of the white space fall on the same position,
// so both sets of messages are kept. With a blank, the white space moves on to column 3 and its
// messages replace the earlier ones.
TEST(Identifier, PendingErrorDependsOnWhatFollows) {
  std::vector<Msg> letterOrDigit = {E("letter or digit"), S("\"(\""), S("\"(\"")};
  auto tight = run(identifier, "x(");
  EXPECT_EQ(tight.error.pos, (SourcePos{1, 2}));
  EXPECT_EQ(messages(tight.error), concat(letterOrDigit, whiteSpaceStopsAt("\"(\"")));
  auto spaced = run(identifier, "x (");
  EXPECT_EQ(spaced.error.pos, (SourcePos{1, 3}));
  EXPECT_EQ(messages(spaced.error), whiteSpaceStopsAt("\"(\""));
}

// A following operator letter makes the parser fail without consuming, so "<=" does not match the
// front of "<=>". That error lies after the unwanted letter: column 4 for "<=>". Where the text
// itself does not match, as with "<=>" on "<=x", the error stays at column 1.
TEST(ReservedOp, IsRecognisedOnlyWhereNoOperatorLetterFollows) {
  struct Row {
    const char* name;
    const char* text;
    Outcome outcome;
    SourcePos errorPos;
    std::vector<Msg> messages;
  } rows[] = {
      {"&",
       "&x",
       Outcome::ConsumedOk,
       {1, 2},
       concat(std::vector<Msg>{E("end of \"&\""), S("\"x\"")}, whiteSpaceStopsAt("\"x\""))},
      {"&", "& ~", Outcome::ConsumedOk, {1, 3}, whiteSpaceStopsAt("\"~\"")},
      {"&",
       "&",
       Outcome::ConsumedOk,
       {1, 2},
       concat(std::vector<Msg>{E("end of \"&\""), S("")}, whiteSpaceStopsAt(""))},
      {"&", "&~", Outcome::EmptyError, {1, 3}, {E("end of \"&\""), U("'~'")}},
      {"<=", "<=>", Outcome::EmptyError, {1, 4}, {E("end of \"<=\""), U("'>'")}},
      {"<=>", "<=x", Outcome::EmptyError, {1, 1}, {E("\"<=>\""), S("\"x\"")}},
      {"|", "x", Outcome::EmptyError, {1, 1}, {E("\"|\""), S("\"x\"")}},
      {":", ":~", Outcome::EmptyError, {1, 3}, {E("end of \":\""), U("'~'")}},
      {"~",
       "~(",
       Outcome::ConsumedOk,
       {1, 2},
       concat(std::vector<Msg>{E("end of \"~\""), S("\"(\"")}, whiteSpaceStopsAt("\"(\""))},
  };
  for (const Row& r : rows) {
    auto result = run(reservedOp(r.name), r.text);
    EXPECT_EQ(result.outcome, r.outcome) << r.text;
    EXPECT_EQ(result.error.pos, r.errorPos) << r.text;
    EXPECT_EQ(messages(result.error), r.messages) << r.text;
    if (!isOk(result.outcome)) {
      EXPECT_EQ(result.position, (SourcePos{1, 1})) << r.text;
    }
  }
}

TEST(Punctuation, MatchesPlainTexts) {
  EXPECT_EQ(messages(run(comma, "x").error), (std::vector<Msg>{E("\",\""), S("\"x\"")}));
  auto stop = run(dot, ".x");
  EXPECT_EQ(stop.outcome, Outcome::ConsumedOk);
  EXPECT_EQ(messages(stop.error), whiteSpaceStopsAt("\"x\""));
  // Every token also skips the white space and comments after it, the closing parenthesis
  // included. The position therefore ends at the dot in column 15.
  auto inner = run(parens(identifier), "( a /* c */ ) .");
  EXPECT_EQ(inner.value, "a");
  EXPECT_EQ(inner.position, (SourcePos{1, 15}));
}

// Without error tracking, tokens take their own paths; outcomes, values and positions are those
// of the definitions.
TEST(UntrackedTokens, AgreeWithTheDefinitions) {
  const char* pieces[] = {" ",        "\t",
                          "\n",       "\r",
                          "/",        "*",
                          "//",       "/*",
                          "*/",       "x",
                          "Ab",       "-",
                          "'",        "1",
                          "_",        "&",
                          "~",        "<",
                          "=",        ">",
                          "|",        ":",
                          "?",        "!",
                          "(",        ")",
                          ",",        ".",
                          "true",     "false",
                          "\xC2\xA0", "\xCE\xBB",
                          "\xCC\x81", "\xEF\xBB\xBF",
                          "+",        "#"};
  std::mt19937 random(7);
  std::vector<std::string> texts;
  for (int i = 0; i < 4000; ++i) {
    std::string t;
    int n = static_cast<int>(random() % 7);
    // Texts are joined from pieces rather than single characters, so comment marks, reserved words
    // and multi-byte characters turn up often. A text has at most six pieces and may be empty.
    for (int k = 0; k < n; ++k) t += pieces[random() % std::size(pieces)];
    texts.push_back(t);
  }
  // A generic lambda, so that it takes parsers of different types. After a failure only the
  // outcome is compared; value and position are compared for successes.
  auto check = [&](const auto& step, const char* what) {
    for (const std::string& t : texts) {
      auto tracked = run(step, t, true);
      auto untracked = run(step, t, false);
      ASSERT_EQ(untracked.outcome, tracked.outcome) << what << " on \"" << t << "\"";
      if (isOk(tracked.outcome)) {
        EXPECT_EQ(untracked.position, tracked.position) << what << " on \"" << t << "\"";
        EXPECT_EQ(untracked.value, tracked.value) << what << " on \"" << t << "\"";
      }
    }
  };
  check(whiteSpace, "whiteSpace");
  check(identifier, "identifier");
  // Runs over the language's own list, so an operator added there is covered without a change
  // here.
  for (const char* name : languageDef.reservedOpNames) check(reservedOp(name), name);
  check(comma, "comma");
  check(dot, "dot");
  check(symbol("("), "(");
}

// Long runs are loops: on this thread's ordinary stack, a step per character would overflow.
TEST(WhiteSpace, SkipsLongRunsWithoutRecursion) {
  const std::size_t n = 10'000'000;
  for (bool tracked : {true, false}) {
    EXPECT_EQ(run(whiteSpace, std::string(n, ' ') + "x", tracked).position,
              (SourcePos{1, static_cast<std::int64_t>(n) + 1}));
    EXPECT_EQ(run(whiteSpace, "/*" + std::string(n, 'c') + "*/x", tracked).position,
              (SourcePos{1, static_cast<std::int64_t>(n) + 5}));
    // A star closes the comment only when a slash follows, so every star but the last is comment
    // text. The two opening characters, the n stars and the slash put the next character at column
    // n + 4.
    EXPECT_EQ(run(whiteSpace, "/*" + std::string(n, '*') + "/x", tracked).position,
              (SourcePos{1, static_cast<std::int64_t>(n) + 4}));
  }
}

}  // namespace
}  // namespace quorbel
