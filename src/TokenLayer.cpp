#include "TokenLayer.h"

#include <cstdint>
#include <cstring>

#include "Text.h"

namespace quorbel {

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

// Moves over decoded comment text up to the next star, slash or end of what is decoded.
void skipCommentText(ParseState& s) {
  std::string_view ahead = s.decodedAhead();
  SourcePos pos = s.position();
  std::size_t n = 0;
  for (; n < ahead.size(); ++n) {
    char b = ahead[n];
    if (b == '*' || b == '/') break;
    if (b == '\n' || b == '\t') {
      advancePos(pos, static_cast<char32_t>(b));
    } else if ((static_cast<unsigned char>(b) & 0xC0) != 0x80) {
      ++pos.column;  // a character's first byte; columns count characters
    }
  }
  s.advanceTo(s.offset() + n, pos);
}

// After "/*": true when the comment closes, false at the end of the input. At a star or a slash
// the character after it is looked at, as the close and open matches do.
bool skipCommentRest(ParseState& s) {
  std::size_t depth = 1;
  for (;;) {
    skipCommentText(s);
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

}  // namespace

Outcome skipWhiteSpace(ParseState& s) {
  bool consumed = false;
  for (;;) {
    // Runs of ASCII blanks and line breaks in one pass over the decoded text.
    std::string_view ahead = s.decodedAhead();
    std::size_t n = 0;
    SourcePos pos = s.position();
    while (n < ahead.size() && (ahead[n] == ' ' || (ahead[n] >= '\t' && ahead[n] <= '\r'))) {
      advancePos(pos, static_cast<unsigned char>(ahead[n]));
      ++n;
    }
    if (n > 0) {
      s.advanceTo(s.offset() + n, pos);
      consumed = true;
    }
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
