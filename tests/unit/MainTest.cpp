/*
 * Checks the command line helpers and the error values reported to the user, without running the
 * program itself. Expected messages are compared in full, so a changed word, colon or space fails
 * a test.
 */
#include "Main.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "Error.h"

namespace quorbel {
namespace {

TEST(SplitArgs, TakesTheFirstTwoAndNeedsBoth) {
  EXPECT_EQ(splitArgs({"f", "d"}), std::make_pair(std::string("f"), std::string("d")));
  EXPECT_EQ(splitArgs({"f", "d", "x", "y"}), std::make_pair(std::string("f"), std::string("d")));
  EXPECT_EQ(splitArgs({"", ""}), std::make_pair(std::string(""), std::string("")));
  // Too few arguments must raise the usage text; extra ones are ignored, as above, and empty
  // strings count as given.
  for (auto args : {std::vector<std::string>{}, std::vector<std::string>{"f"}}) {
    try {
      splitArgs(args);
      // Reached only if splitArgs returned instead of throwing.
      ADD_FAILURE() << "no usage error";
    } catch (const Error& e) {
      EXPECT_EQ(e.message(), kUsageText);
    }
  }
}

TEST(ProgramName, IsThePartAfterTheLastSlash) {
  EXPECT_EQ(programName("quorbel"), "quorbel");
  EXPECT_EQ(programName("/usr/local/bin/quorbel"), "quorbel");
  EXPECT_EQ(programName("./a/b//q"), "q");
  EXPECT_EQ(programName("dir/"), "");
  EXPECT_EQ(programName(nullptr), "");
}

TEST(IoErrors, RenderPathOperationKindAndDetail) {
  EXPECT_EQ(Error::fromErrno("x", "openFile", ENOENT).message(),
            "x: openFile: does not exist (No such file or directory)");
  // An empty path still prints its colon, while the path and operation below, given as nullopt,
  // leave no trace.
  EXPECT_EQ(Error::fromErrno("", "openFile", ENOENT).message(),
            ": openFile: does not exist (No such file or directory)");
  EXPECT_EQ(Error::io(std::nullopt, std::nullopt, "user error", std::string("parse error")).message(),
            "user error (parse error)");
  struct Row {
    int err;
    const char* kind;
  } rows[] = {{ENOENT, "does not exist"},    {EACCES, "permission denied"},
              {EISDIR, "inappropriate type"}, {EEXIST, "already exists"},
              {EBUSY, "resource busy"},      {ENOSPC, "resource exhausted"},
              {ENOTTY, "illegal operation"}, {EIO, "hardware fault"},
              {EINTR, "interrupted"},        {EPROTO, "protocol error"},
              {EPIPE, "resource vanished"},  {ETIMEDOUT, "timeout"},
              {ENOSYS, "unsupported operation"}, {EINVAL, "invalid argument"},
              {ENOTEMPTY, "failed"}};
  for (const Row& r : rows) EXPECT_STREQ(ioErrorKind(r.err), r.kind) << r.err;
  // A closed pipe on stdout has to be told apart from other failures of the same stream, such as a
  // full disk.
  EXPECT_TRUE(Error::stdoutFailure(EPIPE).isBrokenPipeOnStdout());
  EXPECT_FALSE(Error::stdoutFailure(ENOSPC).isBrokenPipeOnStdout());
}

}  // namespace
}  // namespace quorbel
