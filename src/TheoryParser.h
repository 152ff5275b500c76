#pragma once
// The grammar of the specification language and the reading of a specification file.

#include <string>

#include "Formulas.h"

namespace quorbel {

// Reads and parses the specification file into one theory. On a syntax error the report is
// printed on standard output and the run stops with "user error (parse error)".
Formula parseTheoryFile(const std::string& path);

}  // namespace quorbel
