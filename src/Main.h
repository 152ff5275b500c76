#pragma once
// The command-line driver: argument handling, the order of the stages and the one place where
// failures are reported.

#include <string>
#include <utility>
#include <vector>

#include "Formulas.h"

namespace quorbel {

extern const char* const kUsageText;

// The specification file and the output directory; with fewer than two arguments the run stops
// with the usage text. Further arguments are ignored.
std::pair<std::string, std::string> splitArgs(const std::vector<std::string>& args);

// One translation: parse, transform, check, write, then "Done".
void mainWithArgs(const std::vector<std::string>& args);
// Both take the tree by value, so that it can be freed as soon as the next stage has its own.
void processParsedTheory(Formula theory, const std::string& dir);
void checkThenWrite(Formula theory, const std::string& dir);

// The invocation path after its last "/".
std::string programName(const char* argv0);

// Runs the translation and reports its failure on standard error; returns the exit status.
int mainTopLevelWrapper(int argc, char** argv);

}  // namespace quorbel
