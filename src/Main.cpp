/*
 * Drives one translation from the command line. mainTopLevelWrapper sets up the process and starts
 * mainWithArgs through runWithLargeStack; the functions in between hand the theory on by move and
 * leave failures to exceptions. The wrapper turns what it catches into one message on standard
 * error and exit status 1, except that a broken pipe on standard output ends the run quietly with
 * status 0.
 */
#include "Main.h"

#include <signal.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>

#include "Error.h"
#include "PrintGringo.h"
#include "Stack.h"
#include "SystemIO.h"
#include "Text.h"
#include "TheoryChecks.h"
#include "TheoryParser.h"
#include "TheoryTransformations.h"

namespace quorbel {

const char* const kUsageText =
    "\n\nERROR: usage: quorbel file dir\n"
    "where\n"
    "    * file is a file containing a second order specification\n"
    "    * dir is the directory in which quorbel should put its output\n";

std::pair<std::string, std::string> splitArgs(const std::vector<std::string>& args) {
  if (args.size() < 2) throw Error(kUsageText);
  return {args[0], args[1]};
}

void checkThenWrite(Formula theory, const std::string& dir) {
  Formula transformed = transformTheory(std::move(theory));
  // Must come before the move below, which empties this handle; if the check throws, writeOutput
  // is not called.
  checkTheory(transformed);
  writeOutput(std::move(transformed), dir);
}

void processParsedTheory(Formula theory, const std::string& dir) {
  checkThenWrite(std::move(theory), dir);
  writeStandardOutput("Done\n");
}

void mainWithArgs(const std::vector<std::string>& args) {
  auto [file, dir] = splitArgs(args);
  processParsedTheory(parseTheoryFile(file), dir);
}

std::string programName(const char* argv0) {
  if (argv0 == nullptr) return "";
  // "bin/quorbel" gives "quorbel"; a path ending in "/" gives an empty name, as a null one does.
  const char* slash = std::strrchr(argv0, '/');
  return slash == nullptr ? argv0 : slash + 1;
}

namespace {

void reportFailure(const std::string& name, const std::string& message) {
  std::string line = name + ": ";
  std::optional<std::string> encoded = text::encodeForLocale(message);
  // When there is no encoded form the message goes out unconverted, so the failure is still
  // reported.
  line += encoded ? *encoded : message;
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

int mainTopLevelWrapper(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // A reader that went away must show up as EPIPE on the write, not kill the process.
  ::signal(SIGPIPE, SIG_IGN);
  std::string name = programName(argc > 0 ? argv[0] : nullptr);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  std::optional<std::string> failure;
  try {
    runWithLargeStack([&] { mainWithArgs(args); });
  } catch (const Error& e) {
    std::fflush(stdout);
    std::fflush(stderr);
    if (e.isBrokenPipeOnStdout()) return 0;
    failure = e.message();
  } catch (const std::bad_alloc&) {
    failure = "ERROR: out of memory";
  } catch (const std::exception& e) {
    failure = std::string("ERROR: ") + e.what();
  }
  if (failure) {
    std::fflush(stdout);
    reportFailure(name, *failure);
    return 1;
  }
  // Buffered output may fail only when it is flushed, so success is not returned before this;
  // EPIPE passes, as in the first handler.
  if (std::fflush(stdout) != 0 && errno != EPIPE) {
    reportFailure(name, Error::stdoutFailure(errno).message());
    return 1;
  }
  return 0;
}

}  // namespace quorbel
