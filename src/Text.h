#pragma once
// Text helpers: Unicode character classes and conversion between the program's internal
// UTF-8 text and the character encoding of the process's locale.

#include <optional>
#include <string>
#include <string_view>

namespace quorbel::text {

// Character classes by Unicode general category.
bool isLetter(char32_t c);        // Lu, Ll, Lt, Lm, Lo
bool isMark(char32_t c);          // Mn, Mc, Me
bool isNumber(char32_t c);        // Nd, Nl, No
bool isUpperOrTitle(char32_t c);  // Lu, Lt
// Tab, line feed, vertical tab, form feed, carriage return and the space separators listed for
// the specification language; nothing else.
bool isWhiteSpace(char32_t c);

void appendUtf8(std::string& out, char32_t c);
// Decodes the code point starting at s[i] and advances i past it. The text is well-formed UTF-8
// (everything internal is); a stray byte is returned as itself.
char32_t nextCodePoint(std::string_view s, std::size_t& i);

// The name of the locale's character encoding (after setlocale), such as "UTF-8".
std::string localeEncodingName();
// True when the locale's encoding (after setlocale) is UTF-8, so text passes through unchanged.
bool localeIsUtf8();
// True when the locale's encoding is US-ASCII, as in the C and POSIX locales.
bool localeIsAscii();
// True when the locale's encoding writes every ASCII character as its own byte (US-ASCII,
// ISO-8859-1 and UTF-8), so that ASCII text passes through unchanged.
bool localeKeepsAscii();
// True when every byte of the text is below 0x80.
bool isAscii(std::string_view s);

// Internal text to the locale's encoding; nullopt when a character cannot be represented.
std::optional<std::string> encodeForLocale(std::string_view utf8);
// Bytes in the locale's encoding to internal text; nullopt when they are not valid there.
std::optional<std::string> decodeFromLocale(std::string_view bytes);

}  // namespace quorbel::text
