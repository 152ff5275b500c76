/*
 * Builds small operator tables over string-valued operators and checks how the Pratt parser
 * groups, where it stops and what it reports. The operators combine operands into bracketed text,
 * so the value of a parse shows its tree: "a + b + c" gives "((a+b)+c)". The parse helper runs one
 * table over one text and returns the whole step result, which lets a test look at value, outcome,
 * position and error together. Two tests run with tracked both true and false and expect the same
 * result.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PrattParser.h"
#include "TokenLayer.h"

namespace quorbel {
namespace {

// Expressions over one-letter names, built as fully bracketed text.
using Text = std::string;
using Binary = std::function<Text(Text, Text)>;
using Unary = std::function<Text(Text)>;

const auto name = lexeme(withText(take([](char32_t c) { return c >= U'a' && c <= U'z'; })));

Operator<Text> infix(const char* symbolText, Assoc assoc) {
  // The combining lambda captures this copy, so it owns the symbol text and does not depend on how
  // long the caller's pointer stays valid.
  std::string s = symbolText;
  return Infix(then(symbol(symbolText),
                    succeed(Binary([s](Text a, Text b) { return "(" + a + s + b + ")"; }))),
               assoc);
}
// Writes no brackets of its own, unlike infix and postfix: the brackets of the operand show how
// far the operator reaches.
Operator<Text> prefix(const char* symbolText) {
  std::string s = symbolText;
  return Prefix(then(symbol(symbolText), succeed(Unary([s](Text a) { return s + a; }))));
}
Operator<Text> postfix(const char* symbolText) {
  std::string s = symbolText;
  return Postfix(
      then(symbol(symbolText), succeed(Unary([s](Text a) { return "(" + a + s + ")"; }))));
}

StepResult<Text> parse(const OperatorTable<Text>& table, const std::string& text,
                       bool tracked = true) {
  StringSource source(text);
  Input input(source, Encoding::utf8(), "t");
  return runStep(buildPrattParser(table, name), input, tracked);
}

std::vector<std::string> texts(const ParseError& e) {
  std::vector<std::string> out;
  for (const Message& m : e.messages) out.push_back(m.str());
  return out;
}

TEST(PrattParser, GroupsByRowsAndAssociativity) {
  // Rows run from the tightest to the loosest. The "*" of the first row gives "((a*b)+(c*d))", and
  // the "-" of the looser row takes a whole product as its operand, "-(a*b)".
  const OperatorTable<Text> sharedRow = {{infix("*", AssocLeft)},
                                         {prefix("-"), infix("+", AssocLeft)}};
  const OperatorTable<Text> withPostfix = {{postfix("!")}, {infix("+", AssocLeft)}};
  const OperatorTable<Text> right = {{infix("^", AssocRight)}, {infix("+", AssocLeft)}};
  struct Row {
    const OperatorTable<Text>* table;
    const char* text;
    const char* grouped;
  } rows[] = {
      // A prefix operator takes the operators of its own row into its operand.
      {&sharedRow, "- a + b", "-(a+b)"},      {&sharedRow, "a + - b + c", "(a+-(b+c))"},
      {&sharedRow, "- a * b", "-(a*b)"},      {&sharedRow, "a * b + c * d", "((a*b)+(c*d))"},
      {&sharedRow, "a + b + c", "((a+b)+c)"}, {&sharedRow, "- - a", "--a"},
      {&withPostfix, "a ! !", "((a!)!)"},     {&withPostfix, "a ! + b !", "((a!)+(b!))"},
      {&right, "a ^ b ^ c", "(a^(b^c))"},     {&right, "a ^ b + c ^ d", "((a^b)+(c^d))"},
  };
  for (const Row& r : rows) {
    for (bool tracked : {true, false}) {
      auto result = parse(*r.table, r.text, tracked);
      EXPECT_EQ(result.value, r.grouped) << r.text;
      EXPECT_EQ(result.outcome, Outcome::ConsumedOk) << r.text;
    }
  }
}

TEST(PrattParser, TablesWithoutOperatorsReadTerms) {
  auto alone = parse({}, "a + b");
  EXPECT_EQ(alone.value, "a");
  // Only "a" and the blank after it are read. Columns count from 1, so the parse stops at column
  // 3, in front of the "+".
  EXPECT_EQ(alone.position, (SourcePos{1, 3}));
  auto noPrefix = parse({{infix("+", AssocLeft)}}, "- a");
  EXPECT_EQ(noPrefix.outcome, Outcome::EmptyError);
}

TEST(PrattParser, StopsAtANonAssociativeOperatorWhenItsTurnComes) {
  for (const OperatorTable<Text>& table :
       {OperatorTable<Text>{{infix("=", AssocNone)}},
        OperatorTable<Text>{{infix("=", AssocNone)}, {infix("+", AssocLeft)}},
        OperatorTable<Text>{{infix("+", AssocLeft)}, {infix("=", AssocNone)}}}) {
    // The text holds no "=", so the error comes from reaching the table entry, not from matching
    // its symbol. It is thrown, whereas a plain syntax error comes back in the result.
    try {
      parse(table, "a + b");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), "Non associative operators are not supported");
    }
    // Without an operand no operator entry is ever tried.
    EXPECT_EQ(parse(table, "").outcome, Outcome::EmptyError);
  }
}

TEST(PrattParser, TriesTheLoosestRowFirstAndKeepsEveryExpectation) {
  const OperatorTable<Text> table = {{infix("*", AssocLeft)}, {infix("+", AssocLeft)}};
  auto once = parse(table, "a b");
  EXPECT_EQ(once.value, "a");
  // "+" is listed before "*" although its row comes second in the table, which shows the order of
  // the attempts.
  EXPECT_EQ(texts(once.error), (std::vector<std::string>{"", "\"b\"", "\"b\"", "\"b\"", "\"+\"",
                                                         "\"b\"", "\"*\"", "\"b\""}));
  // After an operand of "*" inside an operand of "+": the inner continuation's expectation comes
  // before the outer one's.
  auto nested = parse(table, "a + b * c d");
  EXPECT_EQ(nested.value, "(a+(b*c))");
  EXPECT_EQ(nested.error.pos, (SourcePos{1, 11}));
  EXPECT_EQ(texts(nested.error),
            (std::vector<std::string>{"", "\"d\"", "\"d\"", "\"d\"", "\"*\"", "\"d\"", "\"+\"",
                                      "\"d\"", "\"*\"", "\"d\""}));
  auto missing = parse(table, "a + ");
  // The "+" is already read when its right operand turns out to be missing, so the failure counts
  // as consumed. Column 5 is the end of the four-character text.
  EXPECT_EQ(missing.outcome, Outcome::ConsumedError);
  EXPECT_EQ(missing.error.pos, (SourcePos{1, 5}));
}

// A chain of a left-associative operator is a loop: on this thread's ordinary stack a recursion
// per operator would overflow.
TEST(PrattParser, ReadsLongLeftChainsWithoutRecursion) {
  std::string text = "a";
  for (int i = 0; i < 100'000; ++i) text += " + b";
  // Appends to the left operand, which the chain hands on: the grouping shows in the order.
  auto append =
      Infix(then(symbol("+"), succeed(Binary([](Text a, Text b) { return std::move(a) + b; }))),
            AssocLeft);
  for (bool tracked : {true, false}) {
    auto r = parse({{append}}, text, tracked);
    ASSERT_TRUE(r.value);
    EXPECT_EQ(*r.value, "a" + std::string(100'000, 'b'));
  }
}

}  // namespace
}  // namespace quorbel
