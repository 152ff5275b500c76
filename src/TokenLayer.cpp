#include "TokenLayer.h"

#include <cstdint>
#include <cstring>

#include "Text.h"

namespace quorbel {

namespace {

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

constexpr AsciiSet kExtraIdentLetters(languageDef.extraIdentLetters);
constexpr AsciiSet kOpLetters(languageDef.opLetters);

// ASCII answers first: most input is ASCII, and the Unicode tables cost a call.
bool isAsciiLetter(char32_t c) { return (c | 0x20) >= U'a' && (c | 0x20) <= U'z'; }

}  // namespace

bool isIdentStart(char32_t c) { return c < 0x80 ? isAsciiLetter(c) : text::isLetter(c); }

bool isIdentLetterClass(char32_t c) {
  if (c < 0x80) return isAsciiLetter(c) || (c >= U'0' && c <= U'9');
  return text::isLetter(c) || text::isMark(c) || text::isNumber(c);
}

bool isExtraIdentLetter(char32_t c) { return kExtraIdentLetters.contains(c); }
bool isOpLetter(char32_t c) { return kOpLetters.contains(c); }

bool isSpaceChar(char32_t c) {
  if (c < 0x80) return c == U' ' || (c >= U'\t' && c <= U'\r');
  return text::isWhiteSpace(c);
}

namespace {

constexpr AsciiSet kCommentStart(languageDef.commentStart), kCommentEnd(languageDef.commentEnd);

bool isCommentMarkChar(char32_t c) { return kCommentStart.contains(c) || kCommentEnd.contains(c); }

constexpr auto closeComment = attempt(match(languageDef.commentEnd));
constexpr auto openComment = attempt(match(languageDef.commentStart));
constexpr auto otherRun = skipMany1(take([](char32_t c) { return !isCommentMarkChar(c); }));
constexpr auto markChar = take([](char32_t c) { return isCommentMarkChar(c); });

// The rest of a block comment after its opening, defined recursively as
//   rest = label(choice(closeComment,
//                       sequence(sequence(openComment, rest), rest),
//                       sequence(otherRun, rest),
//                       sequence(markChar, rest)), "end of comment")
// and run here as a loop over the open levels, so that a long comment does not deepen the stack.
struct CommentRest {
  Reply<Unit> operator()(ParseState& s) const {
    static_assert(languageDef.nestedComments);
    const std::uint32_t mark = s.top();
    std::size_t depth = 1;
    bool consumed = false;
    ErrorRef pending = s.bare();
    // An alternative that consumed decides the outcome from here on; its pending error is the
    // only one that the end of the input can meet.
    auto took = [&](const auto& r) {
      if (!r.ok()) return false;
      pending = s.settle(mark, r.error);
      consumed = true;
      return true;
    };
    for (;;) {
      auto close = closeComment(s);
      if (took(close)) {
        if (--depth == 0) return okReply(Outcome::ConsumedOk, pending, Unit{});
        continue;
      }
      ErrorRef failed = close.error;
      auto open = openComment(s);
      if (took(open)) {
        ++depth;
        continue;
      }
      failed = s.merge(failed, open.error);
      auto run = otherRun(s);
      if (took(run)) continue;
      failed = s.merge(failed, run.error);
      auto one = markChar(s);
      if (took(one)) continue;
      failed = s.merge(failed, one.error);
      failed = s.merge(failed, s.bare());  // the no-alternative that ends the choice
      failed = s.relabel(failed, MessageText::plain("end of comment"));
      return errorReply<Unit>(consumed ? Outcome::ConsumedError : Outcome::EmptyError,
                              s.settle(mark, s.merge(pending, failed)));
    }
  }
};

constexpr auto spaceRun = skipMany1(take([](char32_t c) { return isSpaceChar(c); }));
constexpr auto lineComment = then(attempt(match(languageDef.commentLine)),
                                  skipMany(take([](char32_t c) { return c != U'\n'; })));
constexpr auto blockComment = then(attempt(match(languageDef.commentStart)), CommentRest{});

// Each element is labelled with the empty text, so white space is never named in a report.
constexpr auto whiteSpaceStep =
    skipMany(label(alt(spaceRun, alt(lineComment, blockComment)), MessageText::empty()));

// The reserved-word check after an identifier has been read.
constexpr auto checkReserved = [](std::string name) {
  return [name = std::move(name)](ParseState& s) mutable -> Reply<std::string> {
    for (const char* word : languageDef.reservedNames) {
      if (name == word) return unexpected<std::string>(MessageText::reservedWord(word))(s);
    }
    return okReply(Outcome::EmptyOk, s.bare(), std::move(name));
  };
};

constexpr auto identStart =
    label(take([](char32_t c) { return isIdentStart(c); }), MessageText::plain("letter"));
constexpr auto identLetter = alt(label(take([](char32_t c) { return isIdentLetterClass(c); }),
                                       MessageText::plain("letter or digit")),
                                 take([](char32_t c) { return isExtraIdentLetter(c); }));
constexpr auto ident =
    label(withText(then(identStart, skipMany(identLetter))), MessageText::plain("identifier"));
constexpr auto identifierStep = lexeme(attempt(bind(ident, checkReserved)));

}  // namespace

// The paths taken when errors are not tracked.

namespace untracked {

namespace {

constexpr bool sameText(const char* a, const char* b) {
  while (*a != 0 && *a == *b) ++a, ++b;
  return *a == *b;
}
static_assert(sameText(languageDef.commentStart, "/*") && sameText(languageDef.commentEnd, "*/") &&
              sameText(languageDef.commentLine, "//"));

bool isChar(char32_t c) { return c <= Input::kMaxChar; }

// After "/*": true when the comment closes, false at the end of the input. At a star or a slash
// the character after it is looked at, as the close and open matches do.
bool skipCommentRest(ParseState& s) {
  std::size_t depth = 1;
  for (;;) {
    char32_t c = s.peek();
    if (!isChar(c)) return false;
    if ((c == U'*' || c == U'/') && s.peekAt(s.offset() + 1) == (c == U'*' ? U'/' : U'*')) {
      s.advance(c);
      s.advance(s.peek());
      depth = c == U'*' ? depth - 1 : depth + 1;
      if (depth == 0) return true;
    } else {
      s.advance(c);
    }
  }
}

// The outcome of a token whose text was consumed, followed by white space.
Outcome thenWhiteSpace(ParseState& s) {
  return isOk(whiteSpace(s)) ? Outcome::ConsumedOk : Outcome::ConsumedError;
}

// How many characters of text stand at the input position before the first difference; the
// whole length when all of text is there. Texts here are ASCII, one byte a character.
std::size_t matchedLength(ParseState& s, const char* text) {
  std::size_t at = s.offset();
  std::size_t n = 0;
  while (text[n] != 0 && s.peekAt(at + n) == static_cast<unsigned char>(text[n])) ++n;
  return n;
}

void advanceOver(ParseState& s, const char* text) {
  for (const char* t = text; *t != 0; ++t) s.advance(static_cast<unsigned char>(*t));
}

}  // namespace

Outcome skipWhiteSpace(ParseState& s) {
  bool consumed = false;
  for (;;) {
    char32_t c = s.peek();
    if (isChar(c) && isSpaceChar(c)) {
      s.advance(c);
      consumed = true;
      continue;
    }
    if (c != U'/') break;
    char32_t next = s.peekAt(s.offset() + 1);
    if (next != U'/' && next != U'*') break;
    s.advance(c);
    s.advance(next);
    consumed = true;
    if (next == U'/') {
      for (c = s.peek(); isChar(c) && c != U'\n'; c = s.peek()) s.advance(c);
    } else if (!skipCommentRest(s)) {
      return Outcome::ConsumedError;
    }
  }
  return consumed ? Outcome::ConsumedOk : Outcome::EmptyOk;
}

Outcome identifier(ParseState& s, std::size_t& from, std::size_t& to) {
  ParseState::Cursor start = s.cursor();
  char32_t c = s.peek();
  if (!isChar(c) || !isIdentStart(c)) return Outcome::EmptyError;
  do {
    s.advance(c);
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

Outcome reservedOp(ParseState& s, const char* name) {
  std::size_t n = matchedLength(s, name);
  if (name[n] != 0) return Outcome::EmptyError;
  char32_t next = s.peekAt(s.offset() + n);
  if (isChar(next) && isOpLetter(next)) return Outcome::EmptyError;
  advanceOver(s, name);
  return thenWhiteSpace(s);
}

Outcome symbol(ParseState& s, const char* text) {
  std::size_t n = matchedLength(s, text);
  if (text[n] != 0) return n == 0 ? Outcome::EmptyError : Outcome::ConsumedError;
  advanceOver(s, text);
  return thenWhiteSpace(s);
}

}  // namespace untracked

namespace {

bool isAscii(const char* text) {
  for (const char* t = text; *t != 0; ++t) {
    if (static_cast<unsigned char>(*t) >= 0x80) return false;
  }
  return true;
}

template <class T>
Reply<T> untrackedReply(ParseState& s, Outcome o, T value) {
  if (isOk(o)) return okReply(o, s.bare(), std::move(value));
  return errorReply<T>(o, s.bare());
}

}  // namespace

Reply<Unit> WhiteSpace::operator()(ParseState& s) const {
  if (!s.tracking()) return untrackedReply(s, untracked::whiteSpace(s), Unit{});
  return whiteSpaceStep(s);
}

Reply<std::string> Identifier::operator()(ParseState& s) const {
  if (!s.tracking()) {
    std::size_t from = 0, to = 0;
    Outcome o = untracked::identifier(s, from, to);
    return untrackedReply(s, o, isOk(o) ? s.text(from, to) : std::string());
  }
  return identifierStep(s);
}

Reply<Unit> ReservedOp::operator()(ParseState& s) const {
  if (!s.tracking() && isAscii(name))
    return untrackedReply(s, untracked::reservedOp(s, name), Unit{});
  auto endOfOperator = label(notFollowedBy(take([](char32_t c) { return isOpLetter(c); })),
                             MessageText::endOf(name));
  return lexeme(attempt(then(match(name), endOfOperator)))(s);
}

Reply<const char*> Symbol::operator()(ParseState& s) const {
  if (!s.tracking() && isAscii(text)) return untrackedReply(s, untracked::symbol(s, text), text);
  return lexeme(match(text))(s);
}

}  // namespace quorbel
