#pragma once
// The generator of the level programs and of the two scripts, and the writing of the output
// directory.

#include <string>
#include <string_view>

#include "Formulas.h"

namespace quorbel {

// dir joined with name: a name beginning with "/" stands alone, an empty dir gives the name, an
// empty name the dir, a dir ending in "/" is followed directly by the name, otherwise "/"
// separates them. Nothing is normalised.
std::string joinOutputPath(std::string_view dir, std::string_view name);

// Builds every output file of a checked theory in memory, then writes them into dir.
void writeOutput(const Formula& theory, const std::string& dir);

}  // namespace quorbel
