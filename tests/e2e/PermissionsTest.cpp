// Failures that file permissions and the file system cause. Root passes every permission check, so
// when the tests run as root the binary is run as the unprivileged user nobody instead.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "Process.h"

namespace quorbel::testing_support {
namespace {

namespace fs = std::filesystem;

// Checks that quorbel ends with status 1, an exact message on standard error and an empty out
// folder when a file or folder is out of its reach. SetUp lays out the folders and a small spec,
// then each test spoils one thing and passes its command through with() to runCommand. The prefix
// that SetUp may fill decides whether that command changes user.
class Permissions : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(temp.path().empty());
    work = temp.path() / "work";
    capture = temp.path() / "capture";
    fs::create_directories(work / "out");
    fs::create_directories(capture);
    std::ofstream(work / "spec") << "! X : in_a(X) => in_b(X).\n";
    if (geteuid() == 0) {
      if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "running as root without setpriv";
      // mkdtemp creates the folder with mode 0700, so user 65534 could not even enter it
      // otherwise.
      fs::permissions(temp.path(), fs::perms::all);
      // Write permission here also lets that user run rmdir ../gone in the last test.
      fs::permissions(work, fs::perms::all);
      fs::permissions(capture, fs::perms::all);
      prefix = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
      Outcome probe = runCommand(work, capture, with({QUORBEL_BINARY}));
      if (probe.status == 127) GTEST_SKIP() << "user nobody cannot run " << QUORBEL_BINARY;
    }
  }

  // With the prefix set, {binary, "spec", "out"} grows to seven words, setpriv first; with it
  // empty, the command comes back unchanged.
  std::vector<std::string> with(std::vector<std::string> command) {
    std::vector<std::string> full = prefix;
    full.insert(full.end(), command.begin(), command.end());
    return full;
  }

  TempDir temp;
  fs::path work, capture;
  std::vector<std::string> prefix;
};

TEST_F(Permissions, UnwritableOutputDirectoryIsReportedAtTheFirstFile) {
  // Mode 0555: out can be entered and listed, as is_empty needs, but no file can be created in it.
  fs::permissions(work / "out", fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
  Outcome o = runCommand(work, capture, with({QUORBEL_BINARY, "spec", "out"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "quorbel: out/0000.lp: openFile: permission denied (Permission denied)\n");
  EXPECT_TRUE(fs::is_empty(work / "out"));
}

TEST_F(Permissions, UnreadableSpecificationIsReported) {
  fs::permissions(work / "spec", fs::perms::none);
  Outcome o = runCommand(work, capture, with({QUORBEL_BINARY, "spec", "out"}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "quorbel: spec: openFile: permission denied (Permission denied)\n");
  EXPECT_TRUE(fs::is_empty(work / "out"));
}

TEST_F(Permissions, RemovedWorkingDirectoryStopsARelativeOutputDirectoryBeforeAnyFile) {
  // run.sh names the output directory absolutely, so a relative one needs the working directory.
  fs::create_directory(work / "gone");
  fs::permissions(work / "gone", fs::perms::all);
  // After -c, the word following the script becomes $0 (the binary) and the next $1 (the spec,
  // absolute because the working directory is gone). exec makes the status the binary's own.
  Outcome o =
      runCommand(work, capture,
                 with({"/bin/bash", "-c", "cd gone && rmdir ../gone && exec \"$0\" \"$1\" ../out",
                       QUORBEL_BINARY, (work / "spec").string()}));
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "quorbel: getCurrentDirectory: does not exist (No such file or directory)\n");
  EXPECT_TRUE(fs::is_empty(work / "out"));
}

}  // namespace
}  // namespace quorbel::testing_support
