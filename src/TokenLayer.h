#pragma once
// The token layer of the specification language: white space and comments, identifiers with the
// reserved-word check, reserved operators and punctuation. Every token skips the white space and
// comments after it, so a token's success leaves the input at the next token.

#include <array>
#include <cstdint>
#include <string>

#include "ParserCombinators.h"
#include "Text.h"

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

// A set of ASCII characters, as a bit map.
class AsciiSet {
 public:
  constexpr explicit AsciiSet(const char* chars) {
    for (const char* c = chars; *c != 0; ++c) {
      auto b = static_cast<unsigned char>(*c);
      bits_[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
  }
  constexpr bool contains(char32_t c) const {
    return c < 0x80 && ((bits_[c >> 6] >> (c & 63)) & 1) != 0;
  }

 private:
  std::uint64_t bits_[2] = {0, 0};
};

// Character classes of the token layer. ASCII is answered here, since most input is ASCII and
// the Unicode tables cost a call.
constexpr bool isAsciiLetter(char32_t c) { return (c | 0x20) >= U'a' && (c | 0x20) <= U'z'; }
inline bool isIdentStart(char32_t c) {  // a letter
  return c < 0x80 ? isAsciiLetter(c) : text::isLetter(c);
}
inline bool isIdentLetterClass(char32_t c) {  // a letter, mark or number
  if (c < 0x80) return isAsciiLetter(c) || (c >= U'0' && c <= U'9');
  return text::isLetter(c) || text::isMark(c) || text::isNumber(c);
}
inline constexpr AsciiSet kExtraIdentLetters{languageDef.extraIdentLetters};
inline constexpr AsciiSet kOpLetters{languageDef.opLetters};
inline bool isExtraIdentLetter(char32_t c) { return kExtraIdentLetters.contains(c); }
inline bool isOpLetter(char32_t c) { return kOpLetters.contains(c); }
inline bool isSpaceChar(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return text::isWhiteSpace(c);
}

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
// symbol texts are ASCII. They are read for every token, so they are inline.
namespace untracked {

inline bool isChar(char32_t c) { return c <= Input::kMaxChar; }

Outcome skipWhiteSpace(ParseState& s);
// Most tokens are followed by no white space at all: that answer is given without a call.
inline Outcome whiteSpace(ParseState& s) {
  char32_t c = s.peek();
  if (c < 0x80 && c != U' ' && c != U'/' && (c < U'\t' || c > U'\r')) return Outcome::EmptyOk;
  return skipWhiteSpace(s);
}

// The outcome of a token whose text was consumed, followed by white space.
inline Outcome thenWhiteSpace(ParseState& s) {
  return isOk(whiteSpace(s)) ? Outcome::ConsumedOk : Outcome::ConsumedError;
}

// How many characters of text stand at the input position before the first difference; the
// whole length when all of text is there. One byte a character.
inline std::size_t matchedLength(ParseState& s, const char* text) {
  std::size_t at = s.offset();
  std::size_t n = 0;
  while (text[n] != 0 && s.peekAt(at + n) == static_cast<unsigned char>(text[n])) ++n;
  return n;
}

inline void advanceOver(ParseState& s, const char* text) {
  for (const char* t = text; *t != 0; ++t) s.advance(static_cast<unsigned char>(*t));
}

// On success the identifier's text is s.text(from, to).
inline Outcome identifier(ParseState& s, std::size_t& from, std::size_t& to) {
  ParseState::Cursor start = s.cursor();
  char32_t c = s.peek();
  if (!isChar(c) || !isIdentStart(c)) return Outcome::EmptyError;
  do {
    s.advance(c);
    // The ASCII run of the name in one step, the rest character by character.
    s.advanceAsciiWhile(
        [](unsigned char b) { return isIdentLetterClass(b) || isExtraIdentLetter(b); });
    c = s.peek();
  } while (isChar(c) && (isIdentLetterClass(c) || isExtraIdentLetter(c)));
  from = start.offset;
  to = s.offset();
  std::string_view name = s.textView(from, to);
  for (const char* word : languageDef.reservedNames) {
    if (name == word) {
      s.restore(start);
      return Outcome::EmptyError;
    }
  }
  return thenWhiteSpace(s);
}

inline Outcome reservedOp(ParseState& s, const char* name) {
  std::size_t n = matchedLength(s, name);
  if (name[n] != 0) return Outcome::EmptyError;
  char32_t next = s.peekAt(s.offset() + n);
  if (isChar(next) && isOpLetter(next)) return Outcome::EmptyError;
  advanceOver(s, name);
  return thenWhiteSpace(s);
}

inline Outcome symbol(ParseState& s, const char* text) {
  std::size_t n = matchedLength(s, text);
  if (text[n] != 0) return n == 0 ? Outcome::EmptyError : Outcome::ConsumedError;
  advanceOver(s, text);
  return thenWhiteSpace(s);
}

}  // namespace untracked

}  // namespace quorbel
