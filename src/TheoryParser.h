#pragma once
// The grammar of the specification language and the reading of a specification file.

#include <string>

#include "Formulas.h"
#include "ParserCombinators.h"
#include "PrattParser.h"

namespace quorbel {

// The operator table of formulas, tightest row first: "~"; "&"; "|"; "=>"; "<="; "<=>"; the
// quantifier prefixes "?" and "!".
const OperatorTable<Formula>& operatorTable();

// A formula over the operator table.
struct FormulaStep {
  Reply<Formula> operator()(ParseState& s) const;
};
inline constexpr FormulaStep formula{};

// The whole file: white space, then the sentences, each a formula and a full stop, as their
// conjunction, then the end of the input: after the last sentence only white space and comments
// may follow.
struct SpecificationStep {
  Reply<Formula> operator()(ParseState& s) const;
};
inline constexpr SpecificationStep specification{};

// Runs specification over an input.
ParseResult<Formula> parseSpecification(Input& input);

// Reads and parses the specification file into one theory. On a syntax error the report is
// printed on standard output and the run stops with "user error (parse error)".
Formula parseTheoryFile(const std::string& path);

}  // namespace quorbel
