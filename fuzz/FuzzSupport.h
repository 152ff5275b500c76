#pragma once
// What the fuzz targets share: running an input through the parser and describing the outcome.

#include <string>

#include "Error.h"
#include "ParserCombinators.h"
#include "TheoryParser.h"

namespace quorbel::fuzz {

// Inputs for which the rules themselves make the work explode are left out: they show the rules'
// cost, not faults. Each "<=>" puts both of its operands into the tree twice, so a chain of them
// doubles the theory per link; and a Tseitin definition in the outermost level writes both
// directions, each printing the quantifier's body again, so alternating quantifiers double the
// output per alternation (an 837-byte input with 38 of them makes 149 MB of rules).
inline bool growsTooFastByTheRules(const std::string& bytes) {
  std::size_t count = 0;
  for (std::size_t at = bytes.find("<=>"); at != std::string::npos; at = bytes.find("<=>", at + 3)) {
    if (++count > 10) return true;
  }
  std::size_t quantifiers = 0;
  for (char c : bytes) quantifiers += c == '!' || c == '?';
  return quantifiers > 24;
}

// The outcome of parsing bytes as a specification: the theory's text, the syntax-error report or
// the fatal error. Small chunks exercise the refilling of the decoder.
inline std::string describeParse(const std::string& bytes, bool trackErrors, Formula* theory) {
  try {
    StringSource source(bytes, 7);
    Input input(source, Encoding::utf8(), "spec");
    if (trackErrors) {
      // Errors tracked from the start: the reference the two-pass parse must agree with.
      ParseState state(input, true);
      auto reply = specification(state);
      if (!reply.ok()) return "error " + renderParseError(state.errorValue(reply.error));
      if (theory) *theory = *reply.value;
      return "value " + showFormula(*reply.value);
    }
    ParseResult<Formula> result = parseSpecification(input);
    if (result.error) return "error " + renderParseError(*result.error);
    if (theory) *theory = *result.value;
    return "value " + showFormula(*result.value);
  } catch (const Error& e) {
    return "fatal " + e.message();
  }
}

}  // namespace quorbel::fuzz
