// Runs the generated run.sh and trans.sh with bash, with stand-ins for gringo, plinvar and the
// linker that record what they receive, in paths that hold blanks: the scripts have to pass every
// path as one word and touch nothing outside their temporary directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Formulas.h"
#include "PrintGringo.h"
#include "Process.h"

namespace fs = std::filesystem;

namespace quorbel {
namespace {

using testing_support::lines;
using testing_support::readFile;
using testing_support::writeFile;

// Every path below dir, relative to it.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> result;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    result.insert(fs::relative(entry.path(), dir).generic_string());
  }
  return result;
}

struct Outcome {
  int status = -1;
  std::string out;
};

// bash script args..., in cwd, with exactly the environment given.
Outcome runBash(const fs::path& cwd, const std::vector<std::string>& args,
                std::vector<std::string> env, const fs::path& capture) {
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    std::string bash = "/bin/bash";
    argv.push_back(bash.data());
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(bash.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  Outcome o;
  o.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  o.out = readFile(capture);
  return o;
}

Formula at(const std::string& p, const std::string& arg) { return Atom(Var(p), {Var(arg)}); }

class GeneratedScripts : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quorbel-scripts-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    base = pattern;
    for (const char* d : {"out dir", "tmp dir", "bin dir", "log", "caller"}) {
      fs::create_directory(base / d);
    }
    outDir = base / "out dir";
    log = base / "log";
    linker = base / "bin dir" / "the linker";
    instance = base / "my instance.lp";
    writeFile(instance, "in_v(1).\n");
    // Each call of a stand-in leaves a file of its own (the two commands of a pipeline run at the
    // same time) holding its working directory, its argument count and its arguments, one per
    // line; gringo and plinvar pass their input on, the linker prints its first file and names
    // its second.
    auto standIn = [&](const fs::path& path, const std::string& name, const std::string& body) {
      writeFile(path, "#!/bin/bash\nprintf '%s\\n' \"$PWD\" \"$#\" \"$@\" > \"$LOG/" + name +
                          ".$$\"\n" + body + "\n");
      fs::permissions(path, fs::perms::owner_all);
    };
    standIn(base / "bin dir" / "gringo", "gringo", "cat");
    standIn(base / "bin dir" / "plinvar", "plinvar", "cat");
    standIn(linker, "linker", "cat \"$1\"; printf 'linked %s\\n' \"$2\"");

    // An outermost level with one variable and one nested level.
    Formula top =
        Quant(QuantKind::A, Var("X"), Bool(BoolKind::D, Neg(at("in_v", "X")), at("p", "X")));
    Formula nested = Neg(Quant(QuantKind::E, Var("q"), at("q", "in_v")));
    writeOutput(Quant(QuantKind::E, Var("p"), Bool(BoolKind::C, top, nested)), outDir.string());
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(base, ignored);
  }

  Outcome runScript(const fs::path& tmpdir) {
    std::string path = std::string("PATH=") + (base / "bin dir").string() + ":/usr/bin:/bin";
    return runBash(base / "caller",
                   {(outDir / "run.sh").string(), linker.string(), instance.string()},
                   {path, "TMPDIR=" + tmpdir.string(), "LOG=" + log.string()}, base / "stdout");
  }

  fs::path base, outDir, log, linker, instance;
};

TEST_F(GeneratedScripts, RunInTheirTemporaryDirectoryWithEveryPathAsOneWord) {
  std::set<std::string> outputFiles = listing(outDir);
  ASSERT_EQ(outputFiles, (std::set<std::string>{"0000.lp", "0001.lp", "trans.sh", "run.sh"}));
  std::string level0 = readFile(outDir / "0000.lp");

  Outcome o = runScript(base / "tmp dir");
  ASSERT_EQ(o.status, 0) << o.out;
  // trans.sh prints the outermost CNF: the grounded outer program and instance, then what the
  // linker added for the nested level.
  EXPECT_EQ(o.out, level0 + "in_v(1).\nlinked 0001.lp.cnf\n");

  // Per call: working directory, argument count, arguments.
  std::map<std::string, std::vector<std::vector<std::string>>> calls;
  for (const auto& entry : fs::directory_iterator(log)) {
    std::string name = entry.path().stem().string();
    calls[name].push_back(lines(readFile(entry.path())));
  }
  ASSERT_EQ(calls["gringo"].size(), 2u);
  ASSERT_EQ(calls["plinvar"].size(), 2u);
  ASSERT_EQ(calls["linker"].size(), 1u);
  ASSERT_EQ(calls.size(), 3u);
  std::string tmpPrefix = (base / "tmp dir").string() + "/";
  std::string workDir = calls["gringo"][0].at(0);
  EXPECT_TRUE(workDir.starts_with(tmpPrefix)) << workDir;
  for (const char* tool : {"gringo", "plinvar"}) {
    for (const auto& call : calls[tool]) {
      EXPECT_EQ(call, (std::vector<std::string>{workDir, "0"})) << tool;
    }
  }
  const std::vector<std::string>& link = calls["linker"][0];
  ASSERT_EQ(link.size(), 2u + 9u);
  EXPECT_EQ(link[0], workDir);
  EXPECT_EQ(link[1], "9");
  EXPECT_EQ(link[2], "0000.lp.cnf.tmp");
  EXPECT_EQ(link[3], "0001.lp.cnf");
  std::string emptyFile = link[4];
  EXPECT_TRUE(emptyFile.starts_with(tmpPrefix)) << "the empty file: " << emptyFile;
  EXPECT_EQ(std::vector<std::string>(link.begin() + 5, link.end()),
            (std::vector<std::string>{"-u", "p", "p_pt", "-l", "p", "p_ct"}));

  // The temporary directory and trans.sh's empty file are gone. Nothing else changed: not the
  // caller's directory, not the output directory, not the files beside them.
  EXPECT_FALSE(fs::exists(workDir));
  EXPECT_TRUE(fs::is_empty(base / "tmp dir"));
  EXPECT_TRUE(fs::is_empty(base / "caller"));
  EXPECT_EQ(listing(outDir), outputFiles);
  EXPECT_EQ(readFile(outDir / "0000.lp"), level0);
  std::set<std::string> everything = listing(base);
  std::erase_if(everything, [](const std::string& p) { return p.starts_with("log/"); });
  EXPECT_EQ(everything,
            (std::set<std::string>{"out dir", "out dir/0000.lp", "out dir/0001.lp",
                                   "out dir/trans.sh", "out dir/run.sh", "tmp dir", "bin dir",
                                   "bin dir/gringo", "bin dir/plinvar", "bin dir/the linker", "log",
                                   "caller", "my instance.lp", "stdout"}));
}

TEST_F(GeneratedScripts, StopWhenNoTemporaryDirectoryCanBeMade) {
  Outcome o = runScript(base / "no such dir");
  EXPECT_NE(o.status, 0);
  EXPECT_TRUE(fs::is_empty(log)) << "a tool ran";
  EXPECT_TRUE(fs::is_empty(base / "caller"));
}

}  // namespace
}  // namespace quorbel
