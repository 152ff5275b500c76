/*
 * Decodes input bytes into UTF-8 text for the parser, matches fixed texts and the end of input
 * against it, and renders parse errors for the user. Bytes are pulled in chunks on demand: a peek
 * past the decoded prefix fills until the offset is covered, the input ends or a bad sequence
 * stands there. The steps look ahead through ParseState, advance only after success, and record
 * what they expected and found as messages in its arena. Those messages, once collected in a
 * ParseError, are grouped by kind, freed of duplicates and joined into the report.
 */
#include "ParserCombinators.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <array>

#include "Text.h"

namespace quorbel {

// ---------------------------------------------------------------------------------------------
// Message texts and the report

namespace {

// Indexed by code, so the order matters. Codes 7 to 13 get their short escapes before this lookup,
// but their entries must stay to keep the later ones in place.
constexpr std::array<const char*, 32> kControlNames = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "HT",  "LF",
    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The literal form of one character inside a literal delimited by quote.
void appendCharForm(std::string& out, char32_t c, char quote) {
  // Tested before the other escapes and only for the delimiter in use, so a ' inside a
  // double-quoted text stays bare.
  if (c == static_cast<char32_t>(quote)) {
    out += '\\';
    out += quote;
    return;
  }
  switch (c) {
    case U'\\':
      out += "\\\\";
      return;
    case U'\n':
      out += "\\n";
      return;
    case U'\t':
      out += "\\t";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\f':
      out += "\\f";
      return;
    case U'\v':
      out += "\\v";
      return;
    case U'\a':
      out += "\\a";
      return;
    case U'\b':
      out += "\\b";
      return;
    default:
      break;
  }
  if (c >= 0x20 && c < 0x7F) {
    out += static_cast<char>(c);
  } else if (c < 0x20) {
    out += '\\';
    out += kControlNames[c];
  } else if (c == 0x7F) {
    out += "\\DEL";
  } else {
    // From 0x80 up the code point is written in decimal: U+00E9 becomes \233.
    out += '\\';
    out += std::to_string(static_cast<std::uint32_t>(c));
  }
}

void appendTextLiteral(std::string& out, std::string_view utf8) {
  out += '"';
  // nextCodePoint moves i past the character it returns, hence no increment here.
  for (std::size_t i = 0; i < utf8.size();) appendCharForm(out, text::nextCodePoint(utf8, i), '"');
  out += '"';
}

}  // namespace

std::string literalOfText(std::string_view utf8) {
  std::string out;
  appendTextLiteral(out, utf8);
  return out;
}

std::string literalOfChar(char32_t c) {
  std::string out = "'";
  appendCharForm(out, c, '\'');
  out += '\'';
  return out;
}

std::string MessageText::str() const {
  std::string out;
  switch (form) {
    // An empty result carries meaning in renderParseError: as the first system message it reads as
    // end of input, and in the other kinds it is dropped.
    case TextForm::Empty:
      break;
    case TextForm::Plain:
      out = text;
      break;
    case TextForm::Literal:
      appendTextLiteral(out, text);
      break;
    case TextForm::CharText:
      out += '"';
      appendCharForm(out, ch, '"');
      out += '"';
      break;
    case TextForm::CharLiteral:
      out = literalOfChar(ch);
      break;
    case TextForm::EndOf:
      out = "end of ";
      appendTextLiteral(out, text);
      break;
    case TextForm::ReservedWord:
      out = "reserved word ";
      appendTextLiteral(out, text);
      break;
  }
  return out;
}

namespace {

// Empty texts dropped, then every repetition of an earlier text.
std::vector<std::string> cleaned(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    if (!t.empty() && std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return out;
}

// a; a or b; a, b or c.
std::string joinedWithOr(const std::vector<std::string>& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += i + 1 == texts.size() ? " or " : ", ";
    out += texts[i];
  }
  return out;
}

}  // namespace

std::string renderParseError(const ParseError& error) {
  std::string out = "(line " + std::to_string(error.pos.line) + ", column " +
                    std::to_string(error.pos.column) + "):";
  if (error.messages.empty()) return out + "unknown parse error";

  // The texts of each kind, in the order of the messages (a stable sort by kind).
  std::array<std::vector<std::string>, 4> byKind;
  // The numeric value of the kind is the index, so byKind, its two aliases and prefixes below all
  // depend on the order of the MessageKind enumerators.
  for (const Message& m : error.messages)
    byKind[static_cast<std::size_t>(m.kind)].push_back(m.str());
  const auto& sysUnExpect = byKind[0];
  const auto& unExpect = byKind[1];

  std::vector<std::string> lines;
  // The system's own finding is a fallback, shown only when no explicit unexpected message exists,
  // and then only the first one.
  if (unExpect.empty() && !sysUnExpect.empty()) {
    lines.push_back("unexpected " + (sysUnExpect.front().empty() ? std::string("end of input")
                                                                 : sysUnExpect.front()));
  }
  // Entry 0 is never read, since the loop starts at 1; texts of kind 3 stand without a prefix.
  const char* prefixes[] = {nullptr, "unexpected ", "expecting ", ""};
  for (std::size_t kind = 1; kind < 4; ++kind) {
    std::vector<std::string> texts = cleaned(byKind[kind]);
    if (!texts.empty()) lines.push_back(prefixes[kind] + joinedWithOr(texts));
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The search covers only the lines before i; reaching the end of that range means the line is
    // new. The newline goes before each line, so the report has none at its end.
    if (std::find(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]) ==
        lines.begin() + static_cast<std::ptrdiff_t>(i)) {
      out += '\n';
      out += lines[i];
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Input

namespace {

constexpr std::size_t kChunk = std::size_t{1} << 16;

Error invalidByteSequence(const std::string& path) {
  return Error::io(path, "hGetContents", "invalid argument", std::string("invalid byte sequence"));
}

}  // namespace

std::size_t StringSource::read(char* buffer, std::size_t size) {
  // Hands out at most chunk_ bytes a call. A result of 0 is taken as the end of input by both fill
  // functions, so chunk_ must not be 0.
  std::size_t n = std::min({size, chunk_, bytes_.size() - at_});
  std::memcpy(buffer, bytes_.data() + at_, n);
  at_ += n;
  return n;
}

Encoding Encoding::ofLocale() {
  if (text::localeIsUtf8()) return utf8();
  if (text::localeIsAscii()) return ascii();
  return icu(text::localeEncodingName());
}

struct Input::Icu {
  UConverter* converter = nullptr;
  std::vector<char> raw = std::vector<char>(kChunk);
  std::vector<UChar> units = std::vector<UChar>(kChunk);
  char16_t highSurrogate = 0;  // the first half of a pair whose second half is still to come
  ~Icu() {
    // The converter is null when ucnv_open failed; the constructor then throws, and icu_ is still
    // destroyed.
    if (converter != nullptr) ucnv_close(converter);
  }
};

Input::Input(ByteSource& source, Encoding encoding, std::string path)
    : source_(source), encoding_(std::move(encoding)), path_(std::move(path)) {
  if (encoding_.decoder == Encoding::Decoder::Icu) {
    icu_ = std::make_unique<Icu>();
    UErrorCode err = U_ZERO_ERROR;
    icu_->converter =
        ucnv_open(encoding_.icuName.empty() ? nullptr : encoding_.icuName.c_str(), &err);
    // Stop at a bad sequence instead of substituting a replacement character.
    if (U_SUCCESS(err)) {
      ucnv_setToUCallBack(icu_->converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                          &err);
    }
    if (U_FAILURE(err)) {
      throw Error::io(path_, "hGetContents", "unsupported operation",
                      std::string("no converter for the encoding"));
    }
  }
}

// Defined here because destroying icu_ needs the complete Icu type.
Input::~Input() = default;

char32_t Input::decodeAt(std::size_t offset) const {
  // text_[0, valid_) is well-formed, so the character is complete.
  std::size_t i = offset;
  return text::nextCodePoint(text_, i);
}

char32_t Input::peekBeyond(std::size_t offset) {
  // A loop, because one fill may add only part of a character and leave valid_ where it was.
  // Characters before a bad sequence are still delivered: invalid_ matters only once the offset
  // reaches valid_, and from then on nothing more is read.
  while (offset >= valid_) {
    if (invalid_) {
      if (!lenient_) throw invalidByteSequence(path_);
      sawInvalid_ = true;
      return kInvalid;
    }
    if (ended_) return kEnd;
    fill();
  }
  return peek(offset);
}

void Input::fill() {
  if (encoding_.decoder != Encoding::Decoder::Icu) {
    fillUtf8();
  } else {
    fillIcu();
  }
}

void Input::fillUtf8() {
  std::size_t old = text_.size();
  text_.resize(old + kChunk);
  std::size_t n = source_.read(text_.data() + old, kChunk);
  text_.resize(old + n);
  // Set before the scan, so that a sequence still incomplete at the end is judged invalid below
  // instead of waiting for more.
  if (n == 0) ended_ = true;

  // Extends valid_ over whole, well-formed characters; a sequence cut off by the chunk's end
  // waits for the next chunk.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  // Starts at valid_, not at old, so a sequence cut off by the previous chunk is examined again
  // together with its new bytes.
  std::size_t i = valid_, end = text_.size();
  while (i < end) {
    if (bytes[i] < 0x80) {
      ++i;
      // Skips ASCII eight bytes at a time; the mask tests the top bit of every byte. A word with
      // any other byte is left to the outer loop.
      while (i + 8 <= end) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        if ((word & 0x8080808080808080ULL) != 0) break;
        i += 8;
      }
      continue;
    }
    if (encoding_.decoder == Encoding::Decoder::Ascii) {
      invalid_ = true;
      break;
    }
    unsigned char b = bytes[i];
    std::size_t len;
    char32_t min;
    // The lead byte gives the length, and min is the smallest code point that needs it, which
    // later exposes overlong forms.
    if ((b & 0xE0) == 0xC0) {
      len = 2;
      min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3;
      min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4;
      min = 0x10000;
    } else {
      invalid_ = true;
      break;
    }
    std::size_t have = std::min(len, end - i);
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07. For E2 82 AC, c goes 0x2,
    // 0x82, 0x20AC.
    char32_t c = b & (0x7F >> len);
    bool wellFormed = true;
    // Checks whatever continuation bytes have arrived, so a bad one is found even if the sequence
    // is cut off.
    for (std::size_t k = 1; k < have && wellFormed; ++k) {
      wellFormed = (bytes[i + k] & 0xC0) == 0x80;
      c = (c << 6) | (bytes[i + k] & 0x3F);
    }
    if (!wellFormed) {
      invalid_ = true;
      break;
    }
    if (have < len) {
      if (ended_) invalid_ = true;
      break;
    }
    // Rejects overlong forms (C0 AF yields 0x2F, below 0x80), values beyond Unicode and
    // surrogates.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      invalid_ = true;
      break;
    }
    i += len;
  }
  valid_ = i;
}

void Input::fillIcu() {
  Icu& icu = *icu_;
  std::size_t n = source_.read(icu.raw.data(), icu.raw.size());
  // An empty read makes ICU flush, so that a sequence left incomplete inside the converter is
  // reported as an error.
  bool flush = n == 0;
  const char* src = icu.raw.data();
  const char* srcEnd = src + n;
  for (;;) {
    UChar* target = icu.units.data();
    UErrorCode err = U_ZERO_ERROR;
    ucnv_toUnicode(icu.converter, &target, icu.units.data() + icu.units.size(), &src, srcEnd,
                   nullptr, flush, &err);
    // The characters before a bad sequence are delivered.
    for (const UChar* u = icu.units.data(); u < target; ++u) {
      char16_t unit = *u;
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        icu.highSurrogate = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF && icu.highSurrogate != 0) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        text::appendUtf8(text_, 0x10000 + ((icu.highSurrogate - 0xD800) << 10) + (unit - 0xDC00));
        icu.highSurrogate = 0;
      } else {
        text::appendUtf8(text_, unit);
      }
    }
    // Must come before the U_FAILURE test, which counts a full buffer as a failure too. src has
    // advanced, so the next turn resumes where this one stopped.
    if (err == U_BUFFER_OVERFLOW_ERROR) continue;
    if (U_FAILURE(err)) invalid_ = true;
    break;
  }
  if (flush) ended_ = true;
  // The converter holds back partial sequences itself, so unlike in fillUtf8 no undecoded tail
  // remains in text_.
  valid_ = text_.size();
}

// ---------------------------------------------------------------------------------------------
// Steps

ErrorRef ParseState::relabel(ErrorRef e, MessageText label) {
  // Replaces all Expect messages of e by the single label, in place. Without tracking the error
  // stays as it is.
  if (!tracking_) return e;
  Message expect{MessageKind::Expect, label};
  if (e.count == 0) return error(e.pos, expect);
  // The messages must lie at the top of the arena: the push_back and shrinkTo below would
  // otherwise damage another error's messages.
  assert(e.begin + e.count == top());
  Message* m = arena_.data() + e.begin;
  std::uint32_t kept = 0;
  for (std::uint32_t i = 0; i < e.count; ++i) {
    if (m[i].kind != MessageKind::Expect) m[kept++] = m[i];
  }
  if (kept == e.count) arena_.push_back(expect);  // room for the new message
  // Taken again because push_back may have moved the arena.
  m = arena_.data() + e.begin;
  // Shifts the kept messages up one place to put the label first; the ranges overlap, hence
  // memmove. With S, E1, E2 only S is kept, and the result is label, S.
  std::memmove(m + 1, m, kept * sizeof(Message));
  m[0] = expect;
  shrinkTo(e.begin + kept + 1);
  return {e.pos, e.begin, kept + 1};
}

Reply<const char*> Match::operator()(ParseState& s) const {
  std::string_view t(text);
  assert(!t.empty());
  std::size_t at = s.offset();
  // Compares the whole text by peeking; the state does not move until all of it has matched.
  for (std::size_t i = 0; i < t.size();) {
    char32_t want = text::nextCodePoint(t, i);
    char32_t found = s.peekAt(at);
    if (found != want) {
      // The end of input is recorded as an empty text, which renderParseError spells out.
      MessageText unexpectedText =
          found == Input::kEnd ? MessageText::empty() : MessageText::charText(found);
      // The error carries the position where the text began, even if the mismatch came later.
      // Matching "=>" against "=x" fails there, yet as ConsumedError, because at has moved past
      // the "=".
      ErrorRef e = s.error(s.position(), {MessageKind::Expect, MessageText::literal(text)},
                           {MessageKind::SysUnExpect, unexpectedText});
      return errorReply<const char*>(
          at == s.offset() ? Outcome::EmptyError : Outcome::ConsumedError, e);
    }
    at += utf8Length(found);
  }
  for (std::size_t i = 0; i < t.size();) s.advance(text::nextCodePoint(t, i));
  return okReply(Outcome::ConsumedOk, s.bare(), text);
}

Reply<Unit> EndOfInput::operator()(ParseState& s) const {
  char32_t c = s.peek();
  // EmptyOk, since peeking consumes nothing.
  if (c == Input::kEnd) return okReply(Outcome::EmptyOk, s.bare(), Unit{});
  ErrorRef e = s.error(s.position(), {MessageKind::SysUnExpect, MessageText::charText(c)},
                       {MessageKind::Expect, MessageText::plain("end of input")});
  return errorReply<Unit>(Outcome::EmptyError, e);
}

namespace detail {
void throwEmptyRepetition() {
  // Repeating a step that succeeds without consuming would never end, so this stops the run with
  // an error.
  throw Error("ERROR: Internal error: a repeated parsing step succeeded without consuming input");
}
}  // namespace detail

}  // namespace quorbel
