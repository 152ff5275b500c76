#pragma once
// The parsing machinery: steps over a lazily decoded input. A step ends in one of four outcomes
// (consumed or empty input, ok or error), and every outcome carries an error value: on success
// the pending error, what the step would also have accepted where it stopped. Combinators merge
// these values by fixed rules, because the syntax-error report is a rendering of the final one.
//
// Cost model. Every token success carries a pending error, so errors must be cheap:
// - a message is a kind plus a compact payload (a character or a static text), turned into text
//   only when a report is rendered;
// - the messages of all live errors sit in one arena of the parse state, used as a stack: a step
//   returns its error on top of the arena, so merging two errors is mostly a length change and
//   dropping one costs nothing (see ParseState);
// - steps are plain callables composed by templates, so running one allocates nothing;
// - a parse first runs without tracking errors at all, and only a failing part is run again
//   with them (see ParseState and recheck).

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Error.h"

namespace quorbel {

// ---------------------------------------------------------------------------------------------
// Positions

struct SourcePos {
  std::int64_t line = 1;
  std::int64_t column = 1;
  friend auto operator<=>(const SourcePos&, const SourcePos&) = default;
};

// The position after one consumed character: tabs move to the columns 1, 9, 17, ...; every other
// character but the line feed, the carriage return included, is one column.
constexpr void advancePos(SourcePos& pos, char32_t c) {
  if (c == U'\n') {
    ++pos.line;
    pos.column = 1;
  } else if (c == U'\t') {
    pos.column += 8 - (pos.column - 1) % 8;
  } else {
    ++pos.column;
  }
}

constexpr std::size_t utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// ---------------------------------------------------------------------------------------------
// Messages and error values

// In their fixed order, which is also the order of the lines of a report.
enum class MessageKind : std::uint8_t { SysUnExpect, UnExpect, Expect, Message };

// How a message's text is made from its payload. Static texts are UTF-8 literals that outlive
// every parse.
enum class TextForm : std::uint8_t {
  Empty,         // the empty text
  Plain,         // the static text as it stands
  Literal,       // the literal of the static text
  CharText,      // the literal of the text made of the one character
  CharLiteral,   // the character literal of the character
  EndOf,         // "end of " and the literal of the static text
  ReservedWord,  // "reserved word " and the literal of the static text
};

struct MessageText {
  TextForm form = TextForm::Empty;
  char32_t ch = 0;
  const char* text = nullptr;

  static constexpr MessageText empty() { return {}; }
  static constexpr MessageText plain(const char* t) { return {TextForm::Plain, 0, t}; }
  static constexpr MessageText literal(const char* t) { return {TextForm::Literal, 0, t}; }
  static constexpr MessageText charText(char32_t c) { return {TextForm::CharText, c, nullptr}; }
  static constexpr MessageText charLiteral(char32_t c) {
    return {TextForm::CharLiteral, c, nullptr};
  }
  static constexpr MessageText endOf(const char* t) { return {TextForm::EndOf, 0, t}; }
  static constexpr MessageText reservedWord(const char* t) {
    return {TextForm::ReservedWord, 0, t};
  }

  std::string str() const;
};

// Sixteen bytes: the arena holds many of them.
struct Message {
  MessageKind kind;
  TextForm form;
  char32_t ch;
  const char* text;

  constexpr Message(MessageKind k, MessageText t) : kind(k), form(t.form), ch(t.ch), text(t.text) {}
  constexpr MessageText messageText() const { return {form, ch, text}; }
  std::string str() const { return messageText().str(); }
};

// The error value of a failed parse, as data.
struct ParseError {
  SourcePos pos;
  std::vector<Message> messages;
};

// The literal of a UTF-8 text, between double quotes, and the character literal of c, between
// single quotes; every character outside printable ASCII is written as an escape.
std::string literalOfText(std::string_view utf8);
std::string literalOfChar(char32_t c);

// The syntax-error report: the position, then one line for each kind of message.
std::string renderParseError(const ParseError& error);

// ---------------------------------------------------------------------------------------------
// The input: characters decoded from bytes as the steps come to need them

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to size bytes into buffer; 0 at the end.
  virtual std::size_t read(char* buffer, std::size_t size) = 0;
};

// Bytes held in memory, handed out at most chunk bytes at a time.
class StringSource : public ByteSource {
 public:
  explicit StringSource(std::string bytes, std::size_t chunk = std::size_t{1} << 16)
      : bytes_(std::move(bytes)), chunk_(chunk) {}
  std::size_t read(char* buffer, std::size_t size) override;

 private:
  std::string bytes_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

// How bytes become characters: UTF-8 decoded here, or any encoding through an ICU converter.
struct Encoding {
  // US-ASCII is read like UTF-8 with every byte from 0x80 on invalid, which is what the
  // converter would give, without converting.
  enum class Decoder { Utf8, Ascii, Icu };
  Decoder decoder = Decoder::Utf8;
  std::string icuName;  // for Icu: the converter's name; empty for the locale's default

  static Encoding utf8() { return {}; }
  static Encoding ascii() { return {Decoder::Ascii, ""}; }
  static Encoding icu(std::string name) { return {Decoder::Icu, std::move(name)}; }
  // The process locale's encoding (after setlocale).
  static Encoding ofLocale();
};

// The decoded text of a byte source, extended as far as it is looked at. Characters are kept
// (as UTF-8) from the start, so a step can go back to any earlier offset.
class Input {
 public:
  static constexpr char32_t kMaxChar = 0x10FFFF;
  static constexpr char32_t kEnd = 0xFFFFFFFF;
  // What a lenient input gives for a character it cannot decode; no step accepts it.
  static constexpr char32_t kInvalid = 0xFFFFFFFE;

  // path names the source in the failure of an invalid byte sequence.
  Input(ByteSource& source, Encoding encoding, std::string path);
  ~Input();
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The character at a byte offset of the decoded text (a character boundary), or kEnd. When the
  // bytes there are not valid in the encoding, this fails with the path, "hGetContents",
  // "invalid argument" and "invalid byte sequence"; a lenient input gives kInvalid instead and
  // notes that it did.
  char32_t peek(std::size_t offset) {
    if (offset < valid_) {
      auto b = static_cast<unsigned char>(text_[offset]);
      if (b < 0x80) return b;
      return decodeAt(offset);
    }
    return peekBeyond(offset);
  }

  // Decoded text between two offsets that have been looked at.
  std::string slice(std::size_t from, std::size_t to) const {
    return text_.substr(from, to - from);
  }
  // The same, valid only until the input is looked at again.
  std::string_view view(std::size_t from, std::size_t to) const {
    return std::string_view(text_).substr(from, to - from);
  }
  // The whole characters decoded so far from offset on (UTF-8); reading them decodes nothing
  // more. Valid only until the input is looked at again.
  std::string_view decodedFrom(std::size_t offset) const {
    return std::string_view(text_.data() + offset, valid_ - offset);
  }

  void setLenient(bool lenient) { lenient_ = lenient; }
  bool sawInvalid() const { return sawInvalid_; }
  void setSawInvalid(bool saw) { sawInvalid_ = saw; }

 private:
  char32_t decodeAt(std::size_t offset) const;
  char32_t peekBeyond(std::size_t offset);
  void fill();
  void fillUtf8();
  void fillIcu();

  ByteSource& source_;
  Encoding encoding_;
  std::string path_;
  std::string text_;       // UTF-8; for the UTF-8 decoder also the raw bytes beyond valid_
  std::size_t valid_ = 0;  // text_[0, valid_) holds whole, valid characters
  bool ended_ = false;     // the source is exhausted and everything valid is in text_
  bool invalid_ = false;   // an invalid byte sequence follows text_[0, valid_)
  bool lenient_ = false;
  bool sawInvalid_ = false;
  struct Icu;
  std::unique_ptr<Icu> icu_;
};

// ---------------------------------------------------------------------------------------------
// Steps and their outcomes

enum class Outcome : std::uint8_t { ConsumedOk, EmptyOk, ConsumedError, EmptyError };

constexpr bool isOk(Outcome o) { return o == Outcome::ConsumedOk || o == Outcome::EmptyOk; }
constexpr bool isConsumed(Outcome o) {
  return o == Outcome::ConsumedOk || o == Outcome::ConsumedError;
}
constexpr Outcome outcomeOf(bool consumed, bool ok) {
  return ok ? (consumed ? Outcome::ConsumedOk : Outcome::EmptyOk)
            : (consumed ? Outcome::ConsumedError : Outcome::EmptyError);
}

// An error value whose messages are arena[begin, begin + count); no messages is a bare error.
struct ErrorRef {
  SourcePos pos;
  std::uint32_t begin = 0;
  std::uint32_t count = 0;
};

template <class T>
struct Reply {
  using Value = T;
  Outcome outcome;
  ErrorRef error;  // the error, or the pending error of a success
  std::optional<T> value;

  bool ok() const { return isOk(outcome); }
  bool consumed() const { return isConsumed(outcome); }
};

// The value of a step that yields nothing.
struct Unit {
  friend bool operator==(Unit, Unit) = default;
};

// The state of one parse: the input position and the arena of error messages.
//
// Two modes. With errors tracked, every step builds its error value as defined. Without, steps
// only decide outcomes and values: no step's control flow depends on the contents of an error,
// so outcomes, values and positions are the same, and the error operations cost nothing. Tokens
// take hand-written paths there that reach the same outcomes. The input is then lenient: an
// undecodable character makes steps fail instead of ending the run, and recheck (below) runs the
// step again with errors tracked, which then meets the failure where it belongs.
//
// Arena discipline: a step returns its error on top of the arena (begin + count == top). Inside a
// step, everything above the arena top at its start belongs to it; of that, only the errors it
// still holds are live, the rest is garbage that a later settle reclaims. Merging the errors of
// two consecutive steps therefore needs no copy when they are adjacent, and dropping the earlier
// one costs nothing; settle moves a result down over garbage only when the garbage is at least as
// large as the result, so the moves are paid for by the messages pushed, and long chains of
// growing errors are never copied again and again.
class ParseState {
 public:
  explicit ParseState(Input& input, bool trackErrors = true) : input_(input) {
    arena_.reserve(1024);
    setTracking(trackErrors);
    input_.setSawInvalid(false);
  }

  bool tracking() const { return tracking_; }
  void setTracking(bool track) {
    tracking_ = track;
    input_.setLenient(!track);
  }
  bool sawInvalid() const { return input_.sawInvalid(); }
  void setSawInvalid(bool saw) { input_.setSawInvalid(saw); }
  // A consumed-error built with errors tracked inside an untracked parse (see recheck).
  void recordExactFailure(ErrorRef e) { exactFailure_ = e; }
  bool isExactFailure(ErrorRef e) const {
    return exactFailure_ && exactFailure_->pos == e.pos && exactFailure_->begin == e.begin &&
           exactFailure_->count == e.count;
  }

  // Input.
  char32_t peek() { return input_.peek(offset_); }
  char32_t peekAt(std::size_t offset) { return input_.peek(offset); }
  void advance(char32_t c) {
    offset_ += utf8Length(c);
    advancePos(pos_, c);
  }
  // Moves over text that decodedAhead() showed, ending at pos.
  // Advances over the decoded ASCII characters ahead for which keep holds; keep must refuse
  // line feeds and tabs, so that each one moves the column by one.
  template <class Keep>
  void advanceAsciiWhile(Keep keep) {
    std::string_view ahead = decodedAhead();
    std::size_t n = 0;
    while (n < ahead.size() && static_cast<unsigned char>(ahead[n]) < 0x80 &&
           keep(static_cast<unsigned char>(ahead[n]))) {
      ++n;
    }
    offset_ += n;
    pos_.column += static_cast<decltype(pos_.column)>(n);
  }
  void advanceTo(std::size_t offset, SourcePos pos) {
    offset_ = offset;
    pos_ = pos;
  }
  std::string_view decodedAhead() const { return input_.decodedFrom(offset_); }
  // Everything decoded so far, from the start; valid until the input is looked at again.
  std::string_view decodedText() const { return input_.decodedFrom(0); }
  std::size_t offset() const { return offset_; }
  SourcePos position() const { return pos_; }
  std::string text(std::size_t from, std::size_t to) const { return input_.slice(from, to); }
  std::string_view textView(std::size_t from, std::size_t to) const {
    return input_.view(from, to);
  }

  struct Cursor {
    std::size_t offset;
    SourcePos pos;
  };
  Cursor cursor() const { return {offset_, pos_}; }
  void restore(Cursor c) {
    offset_ = c.offset;
    pos_ = c.pos;
  }

  // Errors.
  std::uint32_t top() const { return static_cast<std::uint32_t>(arena_.size()); }
  ErrorRef bare() const { return {pos_, top(), 0}; }
  ErrorRef bareAt(SourcePos pos) const { return {pos, top(), 0}; }
  ErrorRef error(SourcePos pos, Message m) {
    if (!tracking_) return bareAt(pos);
    arena_.push_back(m);
    return {pos, top() - 1, 1};
  }
  ErrorRef error(SourcePos pos, Message m1, Message m2) {
    if (!tracking_) return bareAt(pos);
    arena_.push_back(m1);
    arena_.push_back(m2);
    return {pos, top() - 2, 2};
  }

  // merge(a, b), a being the error of the step tried first; both are live, b above a.
  ErrorRef merge(ErrorRef a, ErrorRef b) {
    if (!tracking_) return a;
    if (b.count == 0 && a.count != 0) return keepOnly(a);
    if (a.count == 0 && b.count != 0) return b;
    if (a.pos < b.pos) return b;
    if (b.pos < a.pos) return keepOnly(a);
    if (a.count == 0) return a;  // both bare, at one position
    std::uint32_t end = a.begin + a.count;
    if (b.begin != end) {
      std::memmove(&arena_[end], &arena_[b.begin], b.count * sizeof(Message));
    }
    shrinkTo(end + b.count);
    return {a.pos, a.begin, a.count + b.count};
  }

  // Puts the one live error e of the step that began at mark on top, reclaiming garbage.
  ErrorRef settle(std::uint32_t mark, ErrorRef e) {
    if (!tracking_) return e;
    assert(e.count == 0 || e.begin >= mark);
    if (e.count == 0) {
      shrinkTo(mark);
      e.begin = mark;
      return e;
    }
    if (e.begin - mark >= e.count) {
      std::memmove(&arena_[mark], &arena_[e.begin], e.count * sizeof(Message));
      e.begin = mark;
    }
    shrinkTo(e.begin + e.count);
    return e;
  }

  // Removes every Expect message of e and puts [Expect label] in front; e is on top.
  ErrorRef relabel(ErrorRef e, MessageText label);

  // Drops everything above mark.
  void truncate(std::uint32_t mark) {
    if (tracking_) shrinkTo(mark);
  }

  ParseError errorValue(ErrorRef e) const {
    return {e.pos,
            std::vector<Message>(arena_.begin() + e.begin, arena_.begin() + e.begin + e.count)};
  }

  // The outcome of sequence(A, B) from A's success (outcome a, pending ea) and B's reply.
  template <class T>
  Reply<T> sequenced(std::uint32_t mark, Outcome a, ErrorRef ea, Reply<T> b) {
    if (b.consumed()) {
      b.error = settle(mark, b.error);
    } else {
      b.error = settle(mark, merge(ea, b.error));
      b.outcome = outcomeOf(isConsumed(a), b.ok());
    }
    return b;
  }

  // The outcome of alternative(A, B) from A's empty error ea and B's reply.
  template <class T>
  Reply<T> alternated(std::uint32_t mark, ErrorRef ea, Reply<T> b) {
    b.error = settle(mark, b.consumed() ? b.error : merge(ea, b.error));
    return b;
  }

 private:
  void shrinkTo(std::uint32_t size) {
    assert(size <= arena_.size());
    arena_.erase(arena_.begin() + size, arena_.end());
  }
  ErrorRef keepOnly(ErrorRef a) {
    shrinkTo(a.begin + a.count);
    return a;
  }

  Input& input_;
  std::size_t offset_ = 0;
  SourcePos pos_;
  std::vector<Message> arena_;
  bool tracking_ = true;
  std::optional<ErrorRef> exactFailure_;
};

template <class P>
using ReplyOf = std::invoke_result_t<const P&, ParseState&>;
template <class P>
using ValueOf = typename ReplyOf<P>::Value;

template <class T>
Reply<T> okReply(Outcome o, ErrorRef e, T value) {
  return {o, e, std::optional<T>(std::move(value))};
}
template <class T>
Reply<T> errorReply(Outcome o, ErrorRef e) {
  return {o, e, std::nullopt};
}

// ---------------------------------------------------------------------------------------------
// Primitive steps

// succeed(v): empty-ok with a bare pending error.
template <class T>
constexpr auto succeed(T v) {
  return [v](ParseState& s) { return okReply<T>(Outcome::EmptyOk, s.bare(), v); };
}

// no-alternative: empty-error, bare.
template <class T>
constexpr auto noAlternative() {
  return [](ParseState& s) { return errorReply<T>(Outcome::EmptyError, s.bare()); };
}

// take(predicate): the next character when it satisfies the predicate.
template <class Pred>
constexpr auto take(Pred pred) {
  return [pred](ParseState& s) -> Reply<char32_t> {
    char32_t c = s.peek();
    if (c <= Input::kMaxChar && pred(c)) {
      s.advance(c);
      return okReply(Outcome::ConsumedOk, s.bare(), c);
    }
    MessageText found = c == Input::kEnd ? MessageText::empty() : MessageText::charText(c);
    return errorReply<char32_t>(Outcome::EmptyError,
                                s.error(s.position(), {MessageKind::SysUnExpect, found}));
  };
}

// match(t): the fixed non-empty text t. A failure lies where the match began.
struct Match {
  const char* text;
  Reply<const char*> operator()(ParseState& s) const;
};
constexpr Match match(const char* text) { return {text}; }

// unexpected(u): empty-error with [UnExpect u].
template <class T>
constexpr auto unexpected(MessageText u) {
  return [u](ParseState& s) {
    return errorReply<T>(Outcome::EmptyError, s.error(s.position(), {MessageKind::UnExpect, u}));
  };
}

// end of input: empty-ok at the end of the input; anywhere else empty-error with the next
// character as take gives it and [Expect "end of input"].
struct EndOfInput {
  Reply<Unit> operator()(ParseState& s) const;
};
inline constexpr EndOfInput endOfInput{};

// ---------------------------------------------------------------------------------------------
// Combinators

// sequence(A, B) where B = f(A's value).
template <class A, class F>
constexpr auto bind(A a, F f) {
  return [a, f](ParseState& s) {
    // The step that f makes is run once, so it may be a mutable lambda that moves its captures.
    using B = std::invoke_result_t<const F&, ValueOf<A>>;
    using R = std::invoke_result_t<B&, ParseState&>;
    std::uint32_t mark = s.top();
    auto ra = a(s);
    if (!ra.ok()) return errorReply<typename R::Value>(ra.outcome, ra.error);
    auto b = f(std::move(*ra.value));
    return s.sequenced(mark, ra.outcome, ra.error, b(s));
  };
}

// sequence(A, B) yielding combine(A's value, B's value).
template <class A, class B, class F>
constexpr auto sequence(A a, B b, F combine) {
  return [a, b, combine](ParseState& s) {
    using T = std::invoke_result_t<const F&, ValueOf<A>, ValueOf<B>>;
    std::uint32_t mark = s.top();
    auto ra = a(s);
    if (!ra.ok()) return errorReply<T>(ra.outcome, ra.error);
    auto rb = b(s);
    Reply<T> r{rb.outcome, rb.error, std::nullopt};
    if (rb.ok()) r.value.emplace(combine(std::move(*ra.value), std::move(*rb.value)));
    return s.sequenced(mark, ra.outcome, ra.error, std::move(r));
  };
}

// sequence(A, B) yielding B's value.
template <class A, class B>
constexpr auto then(A a, B b) {
  return [a, b](ParseState& s) {
    std::uint32_t mark = s.top();
    auto ra = a(s);
    if (!ra.ok()) return errorReply<ValueOf<B>>(ra.outcome, ra.error);
    return s.sequenced(mark, ra.outcome, ra.error, b(s));
  };
}

// sequence(A, B) yielding A's value.
template <class A, class B>
constexpr auto thenSkip(A a, B b) {
  return sequence(a, b, [](auto x, auto) { return x; });
}

// sequence(A, x => succeed(f(x))).
template <class A, class F>
constexpr auto map(A a, F f) {
  return [a, f](ParseState& s) {
    using T = std::invoke_result_t<const F&, ValueOf<A>>;
    std::uint32_t mark = s.top();
    auto ra = a(s);
    if (!ra.ok()) return errorReply<T>(ra.outcome, ra.error);
    return s.sequenced(mark, ra.outcome, ra.error,
                       okReply<T>(Outcome::EmptyOk, s.bare(), f(std::move(*ra.value))));
  };
}

// alternative(A, B): B runs only when A failed without consuming.
template <class A, class B>
constexpr auto alt(A a, B b) {
  static_assert(std::is_same_v<ValueOf<A>, ValueOf<B>>);
  return [a, b](ParseState& s) {
    std::uint32_t mark = s.top();
    auto ra = a(s);
    if (ra.outcome != Outcome::EmptyError) return ra;
    return s.alternated(mark, ra.error, b(s));
  };
}

// choice([A1, ..., An]) = alternative(A1, alternative(A2, ... alternative(An, no-alternative))).
template <class A, class... More>
constexpr auto choice(A a, More... more) {
  if constexpr (sizeof...(More) == 0) {
    return alt(a, noAlternative<ValueOf<A>>());
  } else {
    return alt(a, choice(more...));
  }
}

// attempt(A): a consumed-error becomes an empty-error with the same error value, and the input
// goes back to where A began.
template <class A>
constexpr auto attempt(A a) {
  return [a](ParseState& s) {
    ParseState::Cursor start = s.cursor();
    auto r = a(s);
    if (r.outcome == Outcome::ConsumedError) {
      s.restore(start);
      r.outcome = Outcome::EmptyError;
    }
    return r;
  };
}

// label(A, L): an empty-error, or an empty-ok whose pending error has messages, is relabelled.
template <class A>
constexpr auto label(A a, MessageText l) {
  return [a, l](ParseState& s) {
    auto r = a(s);
    if (r.outcome == Outcome::EmptyError || (r.outcome == Outcome::EmptyOk && r.error.count != 0)) {
      r.error = s.relabel(r.error, l);
    }
    return r;
  };
}

namespace detail {
[[noreturn]] void throwEmptyRepetition();

// many(A), calling add(value) for each value; the pending errors of earlier tries are dropped.
template <class A, class Add>
Reply<Unit> repeat(const A& a, ParseState& s, Add add) {
  std::uint32_t mark = s.top();
  bool consumed = false;
  for (;;) {
    auto r = a(s);
    switch (r.outcome) {
      case Outcome::ConsumedOk:
        add(std::move(*r.value));
        consumed = true;
        s.truncate(mark);
        break;
      case Outcome::EmptyOk:
        throwEmptyRepetition();
      case Outcome::ConsumedError:
        return errorReply<Unit>(r.outcome, r.error);
      case Outcome::EmptyError:
        return okReply(consumed ? Outcome::ConsumedOk : Outcome::EmptyOk, r.error, Unit{});
    }
  }
}
}  // namespace detail

// many(A): the values of A applied repeatedly. A must consume whenever it succeeds.
template <class A>
constexpr auto many(A a) {
  return [a](ParseState& s) {
    using T = ValueOf<A>;
    std::vector<T> values;
    auto r = detail::repeat(a, s, [&](T v) { values.push_back(std::move(v)); });
    if (!r.ok()) return errorReply<std::vector<T>>(r.outcome, r.error);
    return okReply(r.outcome, r.error, std::move(values));
  };
}

// skip-many(A): many(A) without the values.
template <class A>
constexpr auto skipMany(A a) {
  return [a](ParseState& s) { return detail::repeat(a, s, [](auto&&) {}); };
}

// skip-many-1(A) = sequence(A, skip-many(A)).
template <class A>
constexpr auto skipMany1(A a) {
  return then(a, skipMany(a));
}

// separated-by(A, S): zero or more A separated by S.
template <class A, class S>
constexpr auto sepBy(A a, S sep) {
  using T = ValueOf<A>;
  return alt(sequence(a, many(then(sep, a)),
                      [](T first, std::vector<T> rest) {
                        rest.insert(rest.begin(), std::move(first));
                        return rest;
                      }),
             succeed(std::vector<T>{}));
}

// between(O, C, A): O, then A, then C, yielding A's value.
template <class O, class C, class A>
constexpr auto between(O open, C close, A a) {
  return then(open, thenSkip(a, close));
}

// not-followed-by(A), A a step that takes one character: fails, with the character literal of
// that character as unexpected, where A would succeed.
template <class A>
constexpr auto notFollowedBy(A a) {
  return attempt(alt(
      bind(attempt(a), [](char32_t c) { return unexpected<Unit>(MessageText::charLiteral(c)); }),
      succeed(Unit{})));
}

// Runs A and yields the text of the characters it consumed; outcome and errors are A's.
template <class A>
constexpr auto withText(A a) {
  return [a](ParseState& s) {
    std::size_t from = s.offset();
    auto r = a(s);
    if (!r.ok()) return errorReply<std::string>(r.outcome, r.error);
    return okReply(r.outcome, r.error, s.text(from, s.offset()));
  };
}

// recheck(A): A, with its exact error. When errors are not tracked and A fails or meets an
// undecodable character, A runs again from the same place with errors tracked, and its outcome
// is that run's. A consumed-error passes unchanged through every combinator except attempt, so
// when recheck stands outside attempt, such a failure is the final error of the parse.
template <class A>
constexpr auto recheck(A a) {
  return [a](ParseState& s) {
    if (s.tracking()) return a(s);
    ParseState::Cursor start = s.cursor();
    bool sawBefore = s.sawInvalid();
    s.setSawInvalid(false);
    auto r = a(s);
    if (!r.ok() || s.sawInvalid()) {
      s.restore(start);
      s.setTracking(true);
      r = a(s);
      s.setTracking(false);
      if (r.outcome == Outcome::ConsumedError) s.recordExactFailure(r.error);
    }
    s.setSawInvalid(sawBefore);
    return r;
  };
}

// ---------------------------------------------------------------------------------------------
// Running a step

// The whole outcome of one step from the start of an input: the value on success, the error (or
// pending error) as data, and where the input position ended.
template <class T>
struct StepResult {
  Outcome outcome;
  std::optional<T> value;
  ParseError error;
  SourcePos position;
};

template <class P>
StepResult<ValueOf<P>> runStep(const P& step, Input& input, bool trackErrors = true) {
  ParseState s(input, trackErrors);
  auto r = step(s);
  return {r.outcome, std::move(r.value), s.errorValue(r.error), s.position()};
}

// A whole parse: the value, or the error of a failure. What is left in the input is not looked
// at.
template <class T>
struct ParseResult {
  std::optional<T> value;
  std::optional<ParseError> error;
};

// The parse runs without tracking errors first; only when it fails without an exact error from
// recheck, or met an undecodable character, does it run again with errors tracked.
template <class P>
ParseResult<ValueOf<P>> runParser(const P& step, Input& input) {
  {
    ParseState s(input, false);
    auto r = step(s);
    if (r.ok() && !s.sawInvalid()) return {std::move(r.value), std::nullopt};
    if (!r.ok() && s.isExactFailure(r.error)) return {std::nullopt, s.errorValue(r.error)};
  }
  ParseState s(input, true);
  auto r = step(s);
  if (r.ok()) return {std::move(r.value), std::nullopt};
  return {std::nullopt, s.errorValue(r.error)};
}

}  // namespace quorbel
