/*
 * Pins down the parsing steps exactly: whether they succeed, whether input counts as consumed,
 * which messages the error holds and in what order, and where the input ends. A step is run over a
 * small text and seen flattens its result into a Seen, which is compared whole. Successes carry an
 * error too, the pending one, because a later step failing at the same place merges it into its
 * own. The last tests check how bytes become characters, with several chunk sizes so that
 * characters and errors fall on chunk borders.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "Error.h"
#include "ParseMessages.h"
#include "ParserCombinators.h"

namespace quorbel {

// Placed in quorbel itself, since GoogleTest finds PrintTo by argument-dependent lookup, which
// would not see it in the unnamed namespace below. The names are indexed by the enum's value and
// must follow its order.
void PrintTo(Outcome o, std::ostream* os) {
  const char* names[] = {"ConsumedOk", "EmptyOk", "ConsumedError", "EmptyError"};
  *os << names[static_cast<int>(o)];
}

namespace {

using K = MessageKind;

using namespace testing_support;

// What a step did: its outcome, its error (or pending error) and where the input ended.
struct Seen {
  Outcome outcome;
  // Can lie beyond the end position: a failed attempt gives the input back but keeps the error
  // where it arose.
  SourcePos errorPos;
  std::vector<Msg> messages;
  SourcePos end;
  friend bool operator==(const Seen&, const Seen&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
    PrintTo(s.outcome, &os);
    os << " error at " << s.errorPos.line << ":" << s.errorPos.column << " [";
    for (const Msg& m : s.messages) os << m << "; ";
    return os << "] end " << s.end.line << ":" << s.end.column;
  }
};

SourcePos at(std::int64_t column) { return {1, column}; }

template <class T>
Seen seen(const StepResult<T>& r) {
  return {r.outcome, r.error.pos, messages(r.error), r.position};
}

template <class P>
Seen see(const P& step, const std::string& text) {
  return seen(run(step, text));
}

constexpr auto isA = [](char32_t c) { return c == U'a'; };
constexpr auto isB = [](char32_t c) { return c == U'b'; };
constexpr auto isC = [](char32_t c) { return c == U'c'; };
constexpr auto any = [](char32_t) { return true; };
const auto a = take(isA);
const auto b = take(isB);
const auto c = take(isC);
// Consumes a run of "a"; its pending error names the character that ended it.
const auto as = skipMany(take(isA));

// The same step without its value, so that steps of other types can be alternatives.
template <class P>
auto unit(P p) {
  return map(p, [](auto&&) { return Unit{}; });
}

TEST(PrimitiveSteps, HaveTheirOutcomesAndErrors) {
  struct Row {
    // The expected braces read outcome, error position, messages, end position. S("") stands for
    // the end of the input, and a consuming success moves its empty pending error to the new
    // position.
    Seen actual, expected;
  } rows[] = {
      {see(succeed(1), "a"), {Outcome::EmptyOk, at(1), {}, at(1)}},
      {see(noAlternative<int>(), "a"), {Outcome::EmptyError, at(1), {}, at(1)}},
      {see(a, "ab"), {Outcome::ConsumedOk, at(2), {}, at(2)}},
      {see(a, "b"), {Outcome::EmptyError, at(1), {S("\"b\"")}, at(1)}},
      {see(a, ""), {Outcome::EmptyError, at(1), {S("")}, at(1)}},
      {see(match("abc"), "abcd"), {Outcome::ConsumedOk, at(4), {}, at(4)}},
      {see(match("abc"), "xbc"), {Outcome::EmptyError, at(1), {E("\"abc\""), S("\"x\"")}, at(1)}},
      // A match failing at its third character: the position where it began, the third
      // character as unexpected, and input consumed.
      {see(match("abc"), "abx"),
       {Outcome::ConsumedError, at(1), {E("\"abc\""), S("\"x\"")}, at(1)}},
      {see(match("abc"), "ab"), {Outcome::ConsumedError, at(1), {E("\"abc\""), S("")}, at(1)}},
      {see(match("abc"), ""), {Outcome::EmptyError, at(1), {E("\"abc\""), S("")}, at(1)}},
      {see(unexpected<Unit>(MessageText::plain("u")), "a"),
       {Outcome::EmptyError, at(1), {U("u")}, at(1)}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected);
}

// The whole counts as consumed if either step read something; the messages merge only if the
// second step read nothing. In then(as, c) over "aab", the first step stops at column 3 with Sys
// "b" pending and c fails there with the same message. Both stay, as merging does not remove
// repetitions, and the outcome is ConsumedError because of the two a's.
TEST(Sequence, DropsOrMergesThePendingErrorOfTheFirstStep) {
  struct Row {
    Seen actual, expected;
  } rows[] = {
      // A consumed-ok; B consumes: A's pending error is dropped.
      {see(then(as, b), "aab"), {Outcome::ConsumedOk, at(4), {}, at(4)}},
      // A consumed-ok; B empty: merged, consumed.
      {see(then(as, c), "aab"), {Outcome::ConsumedError, at(3), {S("\"b\""), S("\"b\"")}, at(3)}},
      {see(then(as, skipMany(c)), "aab"),
       {Outcome::ConsumedOk, at(3), {S("\"b\""), S("\"b\"")}, at(3)}},
      // A empty-ok; B consumes.
      {see(then(as, b), "b"), {Outcome::ConsumedOk, at(2), {}, at(2)}},
      // A empty-ok; B empty: merged, empty.
      {see(then(as, c), "b"), {Outcome::EmptyError, at(1), {S("\"b\""), S("\"b\"")}, at(1)}},
      {see(then(as, skipMany(c)), "b"), {Outcome::EmptyOk, at(1), {S("\"b\""), S("\"b\"")}, at(1)}},
      // A fails: its outcome.
      {see(then(c, as), "b"), {Outcome::EmptyError, at(1), {S("\"b\"")}, at(1)}},
      {see(then(match("ab"), as), "ax"),
       {Outcome::ConsumedError, at(1), {E("\"ab\""), S("\"x\"")}, at(1)}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected);
}

// Of two errors with messages the one further on wins; at equal positions the first alternative's
// messages come first. In alt(attempt(then(a, b)), c) over "ax", b fails at column 2 on x and c at
// column 1 on a, so only x is reported. Order matters for successes too: as succeeds on "b"
// without reading, so unit(b) never runs although it would match.
TEST(Alternative, MergesEqualPositionsAndKeepsTheLaterError) {
  const auto failsAfterA = attempt(then(a, noAlternative<char32_t>()));  // bare, at column 2
  struct Row {
    Seen actual, expected;
  } rows[] = {
      {see(alt(attempt(match("ab")), attempt(match("ac"))), "ax"),
       {Outcome::EmptyError, at(1), {E("\"ab\""), S("\"x\""), E("\"ac\""), S("\"x\"")}, at(1)}},
      // The first alternative read into a token before failing: its error lies later and
      // stands alone, and attempt keeps its position.
      {see(alt(attempt(then(a, b)), c), "ax"), {Outcome::EmptyError, at(2), {S("\"x\"")}, at(1)}},
      {see(alt(unit(a), skipMany(b)), "c"),
       {Outcome::EmptyOk, at(1), {S("\"c\""), S("\"c\"")}, at(1)}},
      {see(alt(c, b), "b"), {Outcome::ConsumedOk, at(2), {}, at(2)}},
      // A consumed-error or a success of the first is the outcome; the second is not run.
      {see(alt(unit(match("ab")), unit(a)), "ax"),
       {Outcome::ConsumedError, at(1), {E("\"ab\""), S("\"x\"")}, at(1)}},
      {see(alt(as, unit(b)), "b"), {Outcome::EmptyOk, at(1), {S("\"b\"")}, at(1)}},
      // A bare error gives way to one with messages, whatever the positions.
      {see(alt(c, failsAfterA), "a"), {Outcome::EmptyError, at(1), {S("\"a\"")}, at(1)}},
      {see(alt(failsAfterA, c), "a"), {Outcome::EmptyError, at(1), {S("\"a\"")}, at(1)}},
      {see(alt(failsAfterA, noAlternative<char32_t>()), "a"),
       {Outcome::EmptyError, at(2), {}, at(1)}},
      {see(choice(a, b, c), "d"),
       {Outcome::EmptyError, at(1), {S("\"d\""), S("\"d\""), S("\"d\"")}, at(1)}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected);
}

// For an outcome that read nothing, the label takes the place of the Expect messages and the
// unexpected ones are kept; once input is consumed the error is left as it was. A failure without
// messages gains the label, but a success without messages stays bare.
TEST(Label, RelabelsOnlyEmptyOutcomesWithSomethingToSay) {
  const MessageText l = MessageText::plain("L");
  struct Row {
    Seen actual, expected;
  } rows[] = {
      {see(label(a, l), "b"), {Outcome::EmptyError, at(1), {E("L"), S("\"b\"")}, at(1)}},
      {see(label(match("ab"), l), "xy"), {Outcome::EmptyError, at(1), {E("L"), S("\"x\"")}, at(1)}},
      {see(label(noAlternative<int>(), l), "x"), {Outcome::EmptyError, at(1), {E("L")}, at(1)}},
      {see(label(as, l), "b"), {Outcome::EmptyOk, at(1), {E("L"), S("\"b\"")}, at(1)}},
      {see(label(succeed(1), l), "b"), {Outcome::EmptyOk, at(1), {}, at(1)}},
      {see(label(match("ab"), l), "ax"),
       {Outcome::ConsumedError, at(1), {E("\"ab\""), S("\"x\"")}, at(1)}},
      {see(label(as, l), "ab"), {Outcome::ConsumedOk, at(2), {S("\"b\"")}, at(2)}},
      {see(label(match("ab"), MessageText::empty()), "x"),
       {Outcome::EmptyError, at(1), {E(""), S("\"x\"")}, at(1)}},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected);
  // The empty expectation is never shown.
  EXPECT_EQ(renderParseError(run(label(match("ab"), MessageText::empty()), "x").error),
            "(line 1, column 1):\nunexpected \"x\"");
}

TEST(Many, KeepsOnlyThePendingErrorOfTheTryThatEndedIt) {
  // Each try takes an "a" and the "b"s after it; its pending error names what ended the "b"s.
  auto r = run(many(withText(then(a, skipMany(b)))), "abac");
  EXPECT_EQ(r.value, (std::vector<std::string>{"ab", "a"}));
  // The second try's pending [Sys "c"] at column 4 is dropped: one message, not two.
  EXPECT_EQ(seen(r), (Seen{Outcome::ConsumedOk, at(4), {S("\"c\"")}, at(4)}));

  auto none = run(many(a), "b");
  EXPECT_EQ(none.value, std::vector<char32_t>{});
  EXPECT_EQ(seen(none), (Seen{Outcome::EmptyOk, at(1), {S("\"b\"")}, at(1)}));
  // A try that fails after consuming is not an end but an error of the whole, here at column 3
  // where the second match began.
  EXPECT_EQ(see(many(match("ab")), "abax"),
            (Seen{Outcome::ConsumedError, at(3), {E("\"ab\""), S("\"x\"")}, at(3)}));
  EXPECT_EQ(see(skipMany1(a), "b"), (Seen{Outcome::EmptyError, at(1), {S("\"b\"")}, at(1)}));
  EXPECT_EQ(see(skipMany1(a), "aab"), (Seen{Outcome::ConsumedOk, at(3), {S("\"b\"")}, at(3)}));
  // A step that succeeds without reading could be repeated forever, so many throws instead of
  // looping.
  EXPECT_THROW(run(many(succeed(1)), "a"), Error);
}

TEST(SepBy, KeepsThePendingErrorOfTheFirstElementOnly) {
  // After "aa" in the first text, the element's pending Sys ";" stands before the separator's own
  // messages. After the second element of "aa,a;" the element's message is gone and only the
  // separator's remain.
  const auto list = sepBy(withText(skipMany1(a)), match(","));
  auto first = run(list, "aa;");
  EXPECT_EQ(first.value, (std::vector<std::string>{"aa"}));
  EXPECT_EQ(seen(first),
            (Seen{Outcome::ConsumedOk, at(3), {S("\";\""), E("\",\""), S("\";\"")}, at(3)}));
  auto later = run(list, "aa,a;");
  EXPECT_EQ(later.value, (std::vector<std::string>{"aa", "a"}));
  EXPECT_EQ(seen(later), (Seen{Outcome::ConsumedOk, at(5), {E("\",\""), S("\";\"")}, at(5)}));
  EXPECT_EQ(see(list, ";"), (Seen{Outcome::EmptyOk, at(1), {S("\";\"")}, at(1)}));
  // Once a separator is read, another element is required, so a trailing comma is an error rather
  // than the end of the list.
  EXPECT_EQ(see(list, "a,;"), (Seen{Outcome::ConsumedError, at(3), {S("\";\"")}, at(3)}));
}

TEST(Between, YieldsTheInnerValue) {
  const auto bracketed = between(match("("), match(")"), a);
  EXPECT_EQ(run(bracketed, "(a)").value, U'a');
  EXPECT_EQ(see(bracketed, "(b)"), (Seen{Outcome::ConsumedError, at(2), {S("\"b\"")}, at(2)}));
}

TEST(NotFollowedBy, FailsAfterTheCharacterButLeavesTheInputBeforeIt) {
  // The error points past the forbidden character, at column 2, while the input stays at 1. If the
  // inner step fails instead, its message is kept as the pending error of the success.
  EXPECT_EQ(see(notFollowedBy(a), "ab"), (Seen{Outcome::EmptyError, at(2), {U("'a'")}, at(1)}));
  EXPECT_EQ(see(notFollowedBy(a), "b"), (Seen{Outcome::EmptyOk, at(1), {S("\"b\"")}, at(1)}));
  EXPECT_EQ(see(notFollowedBy(a), ""), (Seen{Outcome::EmptyOk, at(1), {S("")}, at(1)}));
}

// Tab stops are eight apart, at columns 1, 9 and 17: seven digits and a tab end at 9, while eight
// digits already stand at 9 and the tab moves on to 17. Only \n starts a line, so \r counts as one
// column, and so does a character of several bytes.
TEST(Positions, AdvanceByLinesTabStopsAndCharacters) {
  struct Row {
    const char* text;
    SourcePos end;
  } rows[] = {
      {"\t", {1, 9}},       {"1234567\t", {1, 9}}, {"12345678\t", {1, 17}},
      {"\t\t", {1, 17}},    {"\r", {1, 2}},        {"a\nb", {2, 2}},
      {"\r\n", {2, 1}},     {"\xCE\xBB", {1, 2}},  {"\xF0\x9D\x84\x9E!", {1, 3}},
      {"ab\n\tc", {2, 10}},
  };
  for (const Row& r : rows) EXPECT_EQ(run(skipMany(take(any)), r.text).position, r.end) << r.text;
}

// Control characters get their short or ASCII names, and characters from 128 on their decimal code
// point: 955 prints as \955. Only the quote that encloses the text is escaped, so charText escapes
// a double quote and literalOfChar a single one.
TEST(Literals, EscapeEverythingOutsidePrintableAscii) {
  struct Row {
    char32_t c;
    const char* text;
  } rows[] = {
      {U'a', "\"a\""},     {U' ', "\" \""},     {U'~', "\"~\""},         {U'"', "\"\\\"\""},
      {U'\'', "\"'\""},    {U'\\', "\"\\\\\""}, {U'\n', "\"\\n\""},      {U'\t', "\"\\t\""},
      {U'\r', "\"\\r\""},  {U'\f', "\"\\f\""},  {U'\v', "\"\\v\""},      {U'\a', "\"\\a\""},
      {U'\b', "\"\\b\""},  {0, "\"\\NUL\""},    {1, "\"\\SOH\""},        {14, "\"\\SO\""},
      {27, "\"\\ESC\""},   {31, "\"\\US\""},    {127, "\"\\DEL\""},      {128, "\"\\128\""},
      {0xA0, "\"\\160\""}, {955, "\"\\955\""},  {0xFEFF, "\"\\65279\""},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(MessageText::charText(r.c).str(), r.text) << static_cast<std::uint32_t>(r.c);
  }
  EXPECT_EQ(literalOfChar(U'&'), "'&'");
  EXPECT_EQ(literalOfChar(U'\''), "'\\''");
  EXPECT_EQ(literalOfChar(U'"'), "'\"'");
  EXPECT_EQ(literalOfChar(955), "'\\955'");
  EXPECT_EQ(literalOfText("<=>"), "\"<=>\"");
  EXPECT_EQ(literalOfText("a\"b\\\xCE\xBB"), "\"a\\\"b\\\\\\955\"");
  EXPECT_EQ(MessageText::endOf("&").str(), "end of \"&\"");
  EXPECT_EQ(MessageText::reservedWord("true").str(), "reserved word \"true\"");
}

// The order of the lines is fixed whatever the order of the messages: unexpected, expecting, then
// plain messages. An error without messages reads "unknown parse error" on the header's own line.
// An empty UnExpect still silences the system message and is then dropped itself, which leaves the
// header alone.
TEST(Rendering, SortsCleansAndJoinsTheMessages) {
  auto m = [](MessageKind k, const char* t) { return Message(k, MessageText::plain(t)); };
  struct Row {
    ParseError error;
    const char* text;
  } rows[] = {
      {{{3, 7}, {}}, "(line 3, column 7):unknown parse error"},
      {{{1, 1},
        {m(K::SysUnExpect, "\"x\""), m(K::Expect, "a"), m(K::Expect, "b"), m(K::Expect, "c")}},
       "(line 1, column 1):\nunexpected \"x\"\nexpecting a, b or c"},
      {{{1, 1}, {m(K::Expect, "a"), m(K::SysUnExpect, ""), m(K::Expect, "b")}},
       "(line 1, column 1):\nunexpected end of input\nexpecting a or b"},
      // Only the first system message counts, and only without UnExpect messages.
      {{{1, 1}, {m(K::SysUnExpect, "\"x\""), m(K::SysUnExpect, "\"y\"")}},
       "(line 1, column 1):\nunexpected \"x\""},
      {{{1, 1}, {m(K::SysUnExpect, "\"x\""), m(K::UnExpect, "u"), m(K::UnExpect, "v")}},
       "(line 1, column 1):\nunexpected u or v"},
      {{{1, 1}, {m(K::SysUnExpect, "\"x\""), m(K::UnExpect, "")}}, "(line 1, column 1):"},
      // Empty texts and repetitions are dropped before joining.
      {{{2, 4}, {m(K::Expect, "a"), m(K::Expect, ""), m(K::Expect, "a"), m(K::Expect, "b")}},
       "(line 2, column 4):\nexpecting a or b"},
      {{{1, 1}, {m(K::Message, "m1"), m(K::Expect, "e"), m(K::Message, "m2")}},
       "(line 1, column 1):\nexpecting e\nm1 or m2"},
      // A repeated line is dropped.
      {{{1, 1}, {m(K::Message, "expecting e"), m(K::Expect, "e")}},
       "(line 1, column 1):\nexpecting e"},
  };
  for (const Row& r : rows) EXPECT_EQ(renderParseError(r.error), r.text);
}

// ---------------------------------------------------------------------------------------------
// The input

std::string invalidMessage() { return "t: hGetContents: invalid argument (invalid byte sequence)"; }

// Returns the text of a thrown Error. A step that merely fails to parse reports that in its result
// without throwing, so it too yields "no failure".
template <class P>
std::string failureOf(const P& step, const std::string& bytes, Encoding encoding,
                      std::size_t chunk) {
  StringSource source(bytes, chunk);
  Input input(source, std::move(encoding), "t");
  try {
    runStep(step, input);
  } catch (const Error& e) {
    return e.message();
  }
  return "no failure";
}

TEST(Input, FailsOnlyAtTheCharacterThatCannotBeDecoded) {
  const auto two = then(take(any), take(any));
  const auto three = then(two, take(any));
  // With chunks of 2 the bad byte opens the second chunk; with 65536 it arrives together with a
  // and b, which must still come through first.
  for (std::size_t chunk : {std::size_t{1}, std::size_t{2}, std::size_t{1} << 16}) {
    // The two characters before the bad byte are delivered; what follows is never looked at.
    StringSource source(
        "ab\xFF"
        "cd",
        chunk);
    Input input(source, Encoding::utf8(), "t");
    auto r = runStep(two, input);
    EXPECT_EQ(r.outcome, Outcome::ConsumedOk);
    EXPECT_EQ(r.position, at(3));
    // Asking for the third character raises the error. The literal is split because c and d are
    // hex digits and would extend the escape.
    EXPECT_EQ(failureOf(three,
                        "ab\xFF"
                        "cd",
                        Encoding::utf8(), chunk),
              invalidMessage());
  }
}

TEST(Input, RejectsMalformedUtf8) {
  const auto second = then(take(any), take(any));
  // In order, after the leading a: a byte UTF-8 never uses, a lone continuation byte, two overlong
  // forms, a surrogate, a value above U+10FFFF, a sequence cut off by the end, one broken by z,
  // another cut off, and a five-byte form.
  const char* bad[] = {
      "a\xFF", "a\x80",  "a\xC0\x80", "a\xE0\x80\x80",        "a\xED\xA0\x80", "a\xF4\x90\x80\x80",
      "a\xCE", "a\xCEz", "a\xE2\x82", "a\xF8\x88\x80\x80\x80"};
  for (const char* bytes : bad) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{64}}) {
      EXPECT_EQ(failureOf(second, bytes, Encoding::utf8(), chunk), invalidMessage()) << bytes;
      // Reading just the a must succeed even when the bad bytes are in the same chunk.
      EXPECT_EQ(failureOf(take(any), bytes, Encoding::utf8(), chunk), "no failure") << bytes;
    }
  }
}

TEST(Input, DecodesCharactersSplitAcrossChunks) {
  const auto all = many(take(any));
  for (std::size_t chunk : {std::size_t{1}, std::size_t{3}}) {
    // The characters take 2, 3, 4, 3 and 1 bytes. With chunks of 3 the first cut falls after the
    // first byte of U+20AC, so the decoder must carry a partial character over.
    StringSource source("\xCE\xBB\xE2\x82\xAC\xF0\x9D\x84\x9E\xEF\xBB\xBFx", chunk);
    Input input(source, Encoding::utf8(), "t");
    auto r = runStep(all, input);
    EXPECT_EQ(r.value, (std::vector<char32_t>{0x3BB, 0x20AC, 0x1D11E, 0xFEFF, U'x'}));
    EXPECT_EQ(r.position, at(6));
  }
}

TEST(Input, DecodesOtherEncodingsThroughIcu) {
  const auto all = many(take(any));
  for (std::size_t chunk : {std::size_t{1}, std::size_t{1} << 16}) {
    StringSource latin("\xE9t\xE9", chunk);
    Input latinInput(latin, Encoding::icu("ISO-8859-1"), "t");
    EXPECT_EQ(runStep(all, latinInput).value, (std::vector<char32_t>{0xE9, U't', 0xE9}));

    // A4 A2 is one character, U+3042; with chunks of 1 its lead byte arrives alone and must wait
    // for the next.
    StringSource japanese(
        "a\xA4\xA2"
        "b",
        chunk);
    Input japaneseInput(japanese, Encoding::icu("EUC-JP"), "t");
    EXPECT_EQ(runStep(all, japaneseInput).value, (std::vector<char32_t>{U'a', 0x3042, U'b'}));

    const auto three = then(then(take(any), take(any)), take(any));
    EXPECT_EQ(failureOf(then(take(any), take(any)), "ab\xFF", Encoding::icu("US-ASCII"), chunk),
              "no failure");
    EXPECT_EQ(failureOf(three, "ab\xFF", Encoding::icu("US-ASCII"), chunk), invalidMessage());
    EXPECT_EQ(failureOf(three, "ab\xA4", Encoding::icu("EUC-JP"), chunk), invalidMessage());
  }
}

TEST(Input, ReadsAsciiAsTheConverterDoes) {
  // The C locale's encoding is read without the converter; both must deliver the same
  // characters and fail at the same place, whatever the chunks.
  const auto all = many(take(any));
  const char* texts[] = {"",
                         "ab",
                         "a\tb\x01\x7F",
                         "ab\x80",
                         "ab\xFF"
                         "cd",
                         "\xC3\xA9",
                         "x\xE2\x82\xAC"};
  for (std::string_view text : texts) {
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{1} << 16}) {
      std::string bytes(text.data(), text.size());
      EXPECT_EQ(failureOf(all, bytes, Encoding::ascii(), chunk),
                failureOf(all, bytes, Encoding::icu("US-ASCII"), chunk))
          << text;
      // The set holds the first non-ASCII byte of each failing text; without one, find_first_of
      // gives npos and substr takes the whole text. Values can only be compared on this prefix,
      // since a full run over a failing text throws.
      std::size_t valid = text.find_first_of("\x80\xFF\xC3\xE2");
      std::string prefix(text.substr(0, valid));
      StringSource a(prefix, chunk), b(prefix, chunk);
      Input ia(a, Encoding::ascii(), "t"), ib(b, Encoding::icu("US-ASCII"), "t");
      EXPECT_EQ(runStep(all, ia).value, runStep(all, ib).value) << text;
    }
  }
}

}  // namespace
}  // namespace quorbel
