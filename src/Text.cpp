/*
 * Converts between internal UTF-8 text and the encoding of the process's locale, and classifies
 * single code points through ICU's category data. Both conversions ask the C library for the
 * encoding's name on every call, so setlocale must have run first; no state is kept between calls.
 * A UTF-8 locale skips ICU altogether, and other encodings pass through UTF-16 and a converter
 * opened for that one call. Failure is reported as nullopt, never as substituted characters.
 */
#include "Text.h"

#include <langinfo.h>
#include <unicode/ucnv.h>
#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace quorbel::text {

namespace {

// U_GET_GC_MASK yields one bit for the character's category, so a mask can join several categories
// in a single test.
bool inCategories(char32_t c, uint32_t mask) {
  return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

struct ConverterCloser {
  void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// The locale's converter, stopping (not substituting) on characters it cannot convert.
Converter openLocaleConverter() {
  UErrorCode err = U_ZERO_ERROR;
  Converter conv(ucnv_open(localeEncodingName().c_str(), &err));
  if (U_FAILURE(err)) return nullptr;
  // ICU calls do nothing once err holds a failure, so a single check after both calls covers them.
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return nullptr;
  return conv;
}

bool wellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b < 0x80) { ++i; continue; }
    if ((b & 0xE0) == 0xC0) { len = 2; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; min = 0x10000; }
    else return false;
    if (i + len > s.size()) return false;
    // The shift keeps the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
    char32_t c = b & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) return false;
      c = (c << 6) | (t & 0x3F);
    }
    // Comparing with min rejects overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and
    // values past U+10FFFF are refused too.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

}  // namespace

bool isLetter(char32_t c) { return inCategories(c, U_GC_L_MASK); }
bool isMark(char32_t c) { return inCategories(c, U_GC_M_MASK); }
bool isNumber(char32_t c) { return inCategories(c, U_GC_N_MASK); }
bool isUpperOrTitle(char32_t c) { return inCategories(c, U_GC_LU_MASK | U_GC_LT_MASK); }

bool isWhiteSpace(char32_t c) {
  switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r':
    case 0x20: case 0xA0: case 0x1680: case 0x180E: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// Appends without checking c. U+20AC takes the three-byte branch and gives E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Needs i < s.size(). It advances by at least one byte, so loops over the text end, but it does
// not check continuation bytes.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  unsigned char b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3
                  : (b & 0xF8) == 0xF0 ? 4 : 1;
  if (len == 1 || i + len > s.size()) {
    ++i;
    return b;
  }
  char32_t c = b & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
  i += len;
  return c;
}

std::string localeEncodingName() {
  // ICU's own default may be UTF-8 whatever the locale says, so ask the C library.
  const char* name = nl_langinfo(CODESET);
  return name != nullptr && *name != '\0' ? name : "US-ASCII";
}

// The comparison ignores case and punctuation, so "utf8" matches as well.
bool localeIsUtf8() { return ucnv_compareNames(localeEncodingName().c_str(), "UTF-8") == 0; }

namespace {

UConverterType localeConverterType() {
  UErrorCode err = U_ZERO_ERROR;
  Converter conv(ucnv_open(localeEncodingName().c_str(), &err));
  // An encoding ICU cannot open counts as unsupported, which makes the callers' type tests false.
  return U_SUCCESS(err) ? ucnv_getType(conv.get()) : UCNV_UNSUPPORTED_CONVERTER;
}

}  // namespace

bool localeIsAscii() { return localeConverterType() == UCNV_US_ASCII; }

bool localeKeepsAscii() {
  if (localeIsUtf8()) return true;
  UConverterType type = localeConverterType();
  return type == UCNV_US_ASCII || type == UCNV_LATIN_1 || type == UCNV_UTF8;
}

bool isAscii(std::string_view s) {
  const char* p = s.data();
  std::size_t n = s.size();
  std::uint64_t bits = 0;
  for (; n >= 8; p += 8, n -= 8) {
    // Copying through memcpy avoids an unaligned read; the order of bytes within the word is
    // irrelevant to the mask.
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    bits |= w;
  }
  // Leftover bytes land in the lowest byte, whose top bit the mask also covers. Empty text leaves
  // bits at 0 and counts as ASCII.
  for (; n > 0; ++p, --n) bits |= static_cast<unsigned char>(*p);
  return (bits & 0x8080808080808080ull) == 0;
}

std::optional<std::string> encodeForLocale(std::string_view utf8) {
  if (localeIsUtf8() || (isAscii(utf8) && localeKeepsAscii())) return std::string(utf8);
  Converter conv = openLocaleConverter();
  if (!conv) return std::nullopt;
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = nextCodePoint(utf8, i);
    if (c >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, giving D83D and DE00.
      units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(c);
    }
  }
  // Room for the longest result the converter can give, not four bytes for every unit.
  std::size_t maxChar = static_cast<std::size_t>(ucnv_getMaxCharSize(conv.get()));
  std::string out(UCNV_GET_MAX_BYTES_FOR_STRING(units.size(), maxChar), '\0');
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_fromUChars(conv.get(), out.data(), static_cast<int32_t>(out.size()),
                              reinterpret_cast<const UChar*>(units.data()),
                              static_cast<int32_t>(units.size()), &err);
  // Warnings, such as a result that fills the buffer with no terminator, are not failures here.
  if (U_FAILURE(err)) return std::nullopt;
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::string> decodeFromLocale(std::string_view bytes) {
  if (localeIsUtf8()) {
    // No converter runs on this path, so the bytes must be validated here before they count as
    // internal text.
    if (!wellFormedUtf8(bytes)) return std::nullopt;
    return std::string(bytes);
  }
  Converter conv = openLocaleConverter();
  if (!conv) return std::nullopt;
  std::vector<UChar> units(bytes.size() * 2 + 16);
  UErrorCode err = U_ZERO_ERROR;
  int32_t n = ucnv_toUChars(conv.get(), units.data(), static_cast<int32_t>(units.size()),
                            bytes.data(), static_cast<int32_t>(bytes.size()), &err);
  if (U_FAILURE(err)) return std::nullopt;
  std::string out;
  for (int32_t i = 0; i < n; ++i) {
    char32_t c = units[static_cast<std::size_t>(i)];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n) {
      // Rejoins a pair and steps over its second unit: D83D DE00 becomes 0x10000 + 0xF400 + 0x200,
      // which is U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[static_cast<std::size_t>(++i)] - 0xDC00);
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace quorbel::text
