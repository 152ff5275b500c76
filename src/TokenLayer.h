#pragma once
// The token layer of the specification language: white space and comments, identifiers with the
// reserved-word check, reserved operators and punctuation. Every token skips the white space and
// comments after it, so a token's success leaves the input at the next token.

#include <array>
#include <string>

#include "ParserCombinators.h"

namespace quorbel {

struct LanguageDef {
  const char* commentStart;
  const char* commentEnd;
  const char* commentLine;
  bool nestedComments;
  // An identifier starts with a letter and goes on with letters, marks, numbers and these.
  const char* extraIdentLetters;
  const char* opLetters;
  std::array<const char*, 2> reservedNames;
  std::array<const char*, 9> reservedOpNames;
  bool caseSensitive;
};

inline constexpr LanguageDef languageDef{
    "/*",
    "*/",
    "//",
    true,
    "_-+'\";%#",
    ":!#$%&*+./<=>?@\\^|-~",
    {"true", "false"},
    {"!", "?", "=>", "<=", "<=>", "&", "|", "~", ":"},
    true,
};

// Character classes of the token layer.
bool isIdentStart(char32_t c);        // a letter
bool isIdentLetterClass(char32_t c);  // a letter, mark or number
bool isExtraIdentLetter(char32_t c);
bool isOpLetter(char32_t c);
bool isSpaceChar(char32_t c);

// White space, line comments and (nested) block comments, possibly none. Fails only on an
// unclosed block comment, after consuming input.
struct WhiteSpace {
  Reply<Unit> operator()(ParseState& s) const;
};
inline constexpr WhiteSpace whiteSpace{};

// A token: A, then white space.
template <class A>
constexpr auto lexeme(A a) {
  return thenSkip(a, whiteSpace);
}

// The text of an identifier that is not a reserved word.
struct Identifier {
  Reply<std::string> operator()(ParseState& s) const;
};
inline constexpr Identifier identifier{};

// The reserved operator name, recognised only where no operator letter follows it.
struct ReservedOp {
  const char* name;
  Reply<Unit> operator()(ParseState& s) const;
};
constexpr ReservedOp reservedOp(const char* name) { return {name}; }

// The fixed text t as a token; its value is t.
struct Symbol {
  const char* text;
  Reply<const char*> operator()(ParseState& s) const;
};
constexpr Symbol symbol(const char* text) { return {text}; }

inline constexpr Symbol comma = symbol(",");
// A plain text match, not an operator: any character may follow a sentence's full stop.
inline constexpr Symbol dot = symbol(".");

template <class A>
constexpr auto parens(A a) {
  return between(symbol("("), symbol(")"), a);
}

// The tokens for a parse that does not track errors: the outcome the token has (ConsumedOk or
// EmptyOk on success, EmptyError or ConsumedError), with the same input position afterwards and
// looking at the same characters, but without the trials that only build errors. Operator and
// symbol texts are ASCII.
namespace untracked {
Outcome skipWhiteSpace(ParseState& s);
// Most tokens are followed by no white space at all: that answer is given without a call.
inline Outcome whiteSpace(ParseState& s) {
  char32_t c = s.peek();
  if (c < 0x80 && c != U' ' && c != U'/' && (c < U'\t' || c > U'\r')) return Outcome::EmptyOk;
  return skipWhiteSpace(s);
}
// On success the identifier's text is s.text(from, to).
Outcome identifier(ParseState& s, std::size_t& from, std::size_t& to);
Outcome reservedOp(ParseState& s, const char* name);
Outcome symbol(ParseState& s, const char* text);
}  // namespace untracked

}  // namespace quorbel
