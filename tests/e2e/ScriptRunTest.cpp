// Runs the generated run.sh and trans.sh with bash, with stand-ins for gringo, plinvar and the
// linker that record what they receive, in paths that hold blanks and quotes: the scripts have to
// pass every path as one word, resolve relative paths against the directory they are started
// from, stop at the first failing step and touch nothing outside their temporary directory.
//
// The output is made by the quorbel binary run in the fixture's directory with a relative output
// argument, so run.sh names the directory as quorbel joined it to its working directory.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Process.h"

namespace fs = std::filesystem;

namespace quorbel::testing_support {
namespace {

// Every path below dir, relative to it.
std::set<std::string> listing(const fs::path& dir) {
  std::set<std::string> result;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    result.insert(fs::relative(entry.path(), dir).generic_string());
  }
  return result;
}

// bash args..., in cwd, with exactly the environment given and no input.
Outcome runBash(const fs::path& cwd, const std::vector<std::string>& args,
                std::vector<std::string> env, const fs::path& capture) {
  fs::path outPath = capture / "stdout", errPath = capture / "stderr";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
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
  o.out = readFile(outPath);
  o.err = readFile(errPath);
  return o;
}

// An outermost level with one second-order variable and one nested level.
constexpr const char* kTheory = "? p : (! X : ~in_v(X) | p(X)) & ~ (? q : q(in_v)).\n";
constexpr const char* kInstance = "in_v(1).\n";

// Each call of a stand-in leaves a file of its own in $LOG (the commands of a pipeline run at the
// same time) holding its working directory, its argument count and its arguments, one per line.
// With FAIL=name:n the n-th call of that tool exits with status 3 instead of doing its work, after
// printing a partial line when PARTIAL is set. gringo and plinvar pass their input on; the linker
// prints its first file and names its second.
std::string standIn(const std::string& name, const std::string& body) {
  std::string text = R"sh(#!/bin/bash
printf '%s\n' "$PWD" "$#" "$@" > "$LOG/NAME.$$"
if [ "$FAIL" = "NAME:$(ls -- "$LOG" | grep -c '^NAME\.')" ]; then
  if [ -n "$PARTIAL" ]; then echo partial; fi
  exit 3
fi
)sh";
  for (std::size_t at; (at = text.find("NAME")) != std::string::npos;) text.replace(at, 4, name);
  return text + body + "\n";
}

class GeneratedScripts : public testing::Test {
 protected:
  void SetUp() override { translate("out dir 'q'"); }

  // Lays out the fixture's directory and runs quorbel in it with outArg as the output argument.
  void translate(const std::string& outArg) {
    ASSERT_FALSE(scratch.path().empty());
    base = scratch.path() / "base";
    capture = scratch.path() / "capture";
    outDir = outArg.starts_with('/') ? fs::path(outArg) : base / outArg;
    binDir = base / "bin dir";
    log = scratch.path() / "log";
    tmp = base / "tmp \"dir\" $x";
    caller = base / "caller";
    linker = binDir / "the linker";
    instance = base / "my instance.lp";
    for (const fs::path& d : {base, capture, outDir, binDir, log, tmp, caller}) {
      fs::create_directories(d);
    }
    writeFile(instance, kInstance);
    writeFile(capture / "theory", kTheory);
    auto tool = [&](const fs::path& path, const std::string& name, const std::string& body) {
      writeFile(path, standIn(name, body));
      fs::permissions(path, fs::perms::owner_all);
    };
    tool(binDir / "gringo", "gringo", "cat");
    tool(binDir / "plinvar", "plinvar", "cat");
    tool(linker, "linker", "cat \"$1\"; printf 'linked %s\\n' \"$2\"");

    Outcome made =
        runCommand(base, capture, {QUORBEL_BINARY, (capture / "theory").string(), outArg});
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(listing(outDir), (std::set<std::string>{"0000.lp", "0001.lp", "trans.sh", "run.sh"}));
  }

  // bash args... in cwd with PATH, TMPDIR and LOG set, and extra after them. Whatever the run
  // did, it must have left nothing in its temporary directory.
  Outcome bash(const fs::path& cwd, const std::vector<std::string>& args,
               const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env = {"PATH=" + binDir.string() + ":/usr/bin:/bin",
                                    "TMPDIR=" + tmp.string(), "LOG=" + log.string()};
    env.insert(env.end(), extra.begin(), extra.end());
    Outcome o = runBash(cwd, args, env, capture);
    EXPECT_EQ(listing(tmp), std::set<std::string>{}) << "left behind in TMPDIR";
    return o;
  }

  // run.sh with every path absolute, from a directory of its own.
  Outcome runAbsolute() {
    return bash(caller, {(outDir / "run.sh").string(), linker.string(), instance.string()});
  }

  // Per tool, per call: working directory, argument count, arguments.
  std::map<std::string, std::vector<std::vector<std::string>>> calls() {
    std::map<std::string, std::vector<std::vector<std::string>>> result;
    for (const auto& entry : fs::directory_iterator(log)) {
      result[entry.path().stem().string()].push_back(lines(readFile(entry.path())));
    }
    return result;
  }

  // trans.sh's final result with the stand-ins: the grounded outer program and instance, then
  // what the linker added for the nested level.
  std::string linkedResult() {
    return readFile(outDir / "0000.lp") + kInstance + "linked 0001.lp.cnf\n";
  }

  TempDir scratch;
  fs::path base, capture, outDir, binDir, log, tmp, caller, linker, instance;
};

TEST_F(GeneratedScripts, RunInTheirTemporaryDirectoryWithEveryPathAsOneWord) {
  std::set<std::string> outputFiles = listing(outDir);
  std::string level0 = readFile(outDir / "0000.lp");

  Outcome o = runAbsolute();
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, linkedResult());

  auto byTool = calls();
  ASSERT_EQ(byTool["gringo"].size(), 2u);
  ASSERT_EQ(byTool["plinvar"].size(), 2u);
  ASSERT_EQ(byTool["linker"].size(), 1u);
  ASSERT_EQ(byTool.size(), 3u);
  std::string tmpPrefix = tmp.string() + "/";
  std::string workDir = byTool["gringo"][0].at(0);
  EXPECT_TRUE(workDir.starts_with(tmpPrefix)) << workDir;
  for (const char* tool : {"gringo", "plinvar"}) {
    for (const auto& call : byTool[tool]) {
      EXPECT_EQ(call, (std::vector<std::string>{workDir, "0"})) << tool;
    }
  }
  const std::vector<std::string>& link = byTool["linker"][0];
  ASSERT_EQ(link.size(), 2u + 9u);
  EXPECT_EQ(link[0], workDir);
  EXPECT_EQ(link[1], "9");
  EXPECT_EQ(link[2], "0000.lp.cnf.tmp");
  EXPECT_EQ(link[3], "0001.lp.cnf");
  std::string emptyFile = link[4];
  EXPECT_TRUE(emptyFile.starts_with(tmpPrefix)) << "the empty file: " << emptyFile;
  EXPECT_EQ(std::vector<std::string>(link.begin() + 5, link.end()),
            (std::vector<std::string>{"-u", "hv_0_p", "hv_0_p_pt", "-l", "hv_0_p", "hv_0_p_ct"}));

  // The temporary directory and trans.sh's empty file are gone (bash checks TMPDIR). Nothing
  // else changed: not the caller's directory, not the output directory, not the files beside
  // them.
  EXPECT_FALSE(fs::exists(workDir));
  EXPECT_TRUE(fs::is_empty(caller));
  EXPECT_EQ(listing(outDir), outputFiles);
  EXPECT_EQ(readFile(outDir / "0000.lp"), level0);
  std::set<std::string> everything = listing(base);
  EXPECT_EQ(everything,
            (std::set<std::string>{"out dir 'q'", "out dir 'q'/0000.lp", "out dir 'q'/0001.lp",
                                   "out dir 'q'/trans.sh", "out dir 'q'/run.sh", "tmp \"dir\" $x",
                                   "bin dir", "bin dir/gringo", "bin dir/plinvar",
                                   "bin dir/the linker", "caller", "my instance.lp"}));
}

TEST_F(GeneratedScripts, StopBeforeAnyToolWhenTheTemporaryDirectoryIsUnusable) {
  // No directory to make one in; then a mktemp that names a directory cd cannot enter, where
  // going on would copy the output into the caller's directory.
  fs::path fakeBin = base / "fake bin";
  fs::create_directory(fakeBin);
  writeFile(fakeBin / "mktemp", "#!/bin/bash\necho \"$TMPDIR/not made\"\n");
  fs::permissions(fakeBin / "mktemp", fs::perms::owner_all);
  struct Case {
    const char* name;
    fs::path tmpdir;
    std::string path;
  } cases[] = {
      {"no TMPDIR", base / "no such dir", binDir.string() + ":/usr/bin:/bin"},
      {"cd fails", tmp, fakeBin.string() + ":" + binDir.string() + ":/usr/bin:/bin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Outcome o =
        runBash(caller, {(outDir / "run.sh").string(), linker.string(), instance.string()},
                {"PATH=" + c.path, "TMPDIR=" + c.tmpdir.string(), "LOG=" + log.string()}, capture);
    EXPECT_EQ(o.status, 1) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_TRUE(fs::is_empty(log)) << "a tool ran";
    EXPECT_TRUE(fs::is_empty(caller));
    EXPECT_TRUE(fs::is_empty(tmp));
  }
}

// Relative paths are taken from the directory run.sh is started in, whichever that is; a bare
// linker name is a command on PATH. Every way gives the same CNF as absolute paths.
TEST_F(GeneratedScripts, ResolveRelativePathsFromWhereRunShIsStarted) {
  struct Case {
    const char* name;
    fs::path cwd;
    std::string script, linker, instance;
  } cases[] = {
      {"absolute", caller, (outDir / "run.sh").string(), linker.string(), instance.string()},
      {"the translation's directory", base, "out dir 'q'/run.sh", "./bin dir/the linker",
       "my instance.lp"},
      {"a sibling directory", caller, "../out dir 'q'/run.sh", "../bin dir/the linker",
       "../my instance.lp"},
      {"the output directory", outDir, "run.sh", "../bin dir/the linker", "../my instance.lp"},
      {"the linker's directory", binDir, "../out dir 'q'/run.sh", "./the linker",
       "./../my instance.lp"},
      {"linker on PATH", caller, "../out dir 'q'/run.sh", "the linker", "../my instance.lp"},
  };
  std::set<std::string> outputFiles = listing(outDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::set<std::string> before = listing(c.cwd);
    fs::remove_all(log);
    fs::create_directory(log);
    Outcome o = bash(c.cwd, {c.script, c.linker, c.instance});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, linkedResult());
    auto byTool = calls();
    ASSERT_EQ(byTool["linker"].size(), 1u);
    EXPECT_TRUE(byTool["linker"][0][0].starts_with(tmp.string() + "/"));
    EXPECT_EQ(listing(outDir), outputFiles);
    EXPECT_EQ(listing(c.cwd), before);
  }
}

// The first failing step ends the run with its status, before anything is printed: a tool that
// fails (silently or after printing part of its result) on its first or a later call, a
// missing instance or linker, an output directory that has gone. The steps after it never run.
struct Failure {
  const char* name;
  std::string fail;  // FAIL for the stand-ins
  bool partial;
  const char* instance;  // in place of the instance, below the fixture's directory
  const char* linker;    // in place of the linker, below the fixture's directory
  bool moveOutput;       // run a copy of run.sh after the output directory was renamed
  int status;
  std::size_t gringoCalls, plinvarCalls, linkerCalls;
};

class FailingRun : public GeneratedScripts, public testing::WithParamInterface<Failure> {};

TEST_P(FailingRun, EndsWithTheFailingStepsStatusAndPrintsNothing) {
  const Failure& f = GetParam();
  std::string script = (outDir / "run.sh").string();
  std::string linkerArg = f.linker ? (base / f.linker).string() : linker.string();
  std::string instanceArg = f.instance ? (base / f.instance).string() : instance.string();
  if (f.moveOutput) {
    fs::copy_file(outDir / "run.sh", base / "run copy.sh");
    fs::rename(outDir, base / "moved");
    script = (base / "run copy.sh").string();
  }
  std::vector<std::string> extra = {"FAIL=" + f.fail};
  if (f.partial) extra.push_back("PARTIAL=1");
  Outcome o = bash(caller, {script, linkerArg, instanceArg}, extra);
  EXPECT_EQ(o.status, f.status) << o.err;
  EXPECT_EQ(o.out, "");
  auto byTool = calls();
  EXPECT_EQ(byTool["gringo"].size(), f.gringoCalls);
  EXPECT_EQ(byTool["plinvar"].size(), f.plinvarCalls);
  EXPECT_EQ(byTool["linker"].size(), f.linkerCalls);
  EXPECT_TRUE(fs::is_empty(caller));
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedScripts, FailingRun,
    testing::Values(
        Failure{"gringo_first", "gringo:1", false, nullptr, nullptr, false, 3, 1, 1, 0},
        Failure{"gringo_second_partial", "gringo:2", true, nullptr, nullptr, false, 3, 2, 2, 0},
        Failure{"plinvar_first_partial", "plinvar:1", true, nullptr, nullptr, false, 3, 1, 1, 0},
        Failure{"plinvar_second", "plinvar:2", false, nullptr, nullptr, false, 3, 2, 2, 0},
        Failure{"linker", "linker:1", false, nullptr, nullptr, false, 3, 2, 2, 1},
        Failure{"linker_partial", "linker:1", true, nullptr, nullptr, false, 3, 2, 2, 1},
        Failure{"missing_instance", "", false, "no instance.lp", nullptr, false, 1, 1, 1, 0},
        Failure{"missing_linker", "", false, nullptr, "bin dir/no linker", false, 127, 2, 2, 0},
        Failure{"output_gone", "", false, nullptr, nullptr, true, 127, 0, 0, 0}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });

// trans.sh started in its own directory works there: it adds only its CNF files, and its empty
// file goes (bash checks TMPDIR). Relative paths are taken from that directory.
TEST_F(GeneratedScripts, TransShRunsInItsOwnDirectory) {
  std::set<std::string> expected = listing(outDir);
  expected.insert({"0000.lp.cnf", "0001.lp.cnf"});
  std::string result = linkedResult();
  for (const auto& [linkerArg, instanceArg] : std::vector<std::pair<std::string, std::string>>{
           {linker.string(), instance.string()},
           {"../bin dir/the linker", "../my instance.lp"},
           {"the linker", "../my instance.lp"}}) {
    SCOPED_TRACE(linkerArg);
    fs::remove_all(log);
    fs::create_directory(log);
    Outcome o = bash(outDir, {"trans.sh", linkerArg, instanceArg});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, result);
    EXPECT_EQ(listing(outDir), expected);
    auto byTool = calls();
    ASSERT_EQ(byTool["linker"].size(), 1u);
    EXPECT_EQ(byTool["linker"][0][0], outDir.string());
    EXPECT_EQ(readFile(outDir / "0000.lp.cnf"), result);
  }
}

// Output directories whose names the shell would otherwise split, expand or take as an option,
// given to quorbel relative to its working directory or absolutely (outside it).
struct DirName {
  const char* label;
  std::string name;
};

class OutputDirectoryName : public GeneratedScripts,
                            public testing::WithParamInterface<std::tuple<DirName, bool>> {
 protected:
  // Each case translates into a directory of its own name.
  void SetUp() override {}
};

TEST_P(OutputDirectoryName, IsFoundByRunShStartedElsewhere) {
  const auto& [dir, absolute] = GetParam();
  ASSERT_NO_FATAL_FAILURE(
      translate(absolute ? (scratch.path() / "elsewhere" / dir.name).string() : dir.name));
  Outcome o = runAbsolute();
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, linkedResult());
  EXPECT_TRUE(fs::is_empty(caller));
}

INSTANTIATE_TEST_SUITE_P(
    GeneratedScripts, OutputDirectoryName,
    testing::Combine(testing::Values(DirName{"blanks_and_quotes", "out dir 'q'"},
                                     DirName{"lone_quote", "'"},
                                     DirName{"double_quotes", "a \"b\" c"},
                                     DirName{"expansions", "$HOME `x` $(y)"}, DirName{"glob", "*"},
                                     DirName{"leading_dash", "-dash"}, DirName{"tab", "tab\there"},
                                     DirName{"newline", "new\nline"},
                                     DirName{"backslash", "back\\slash"},
                                     DirName{"non_ascii", "ünï cödé"}),
                     testing::Bool()),
    [](const testing::TestParamInfo<std::tuple<DirName, bool>>& info) {
      return std::string(std::get<0>(info.param).label) +
             (std::get<1>(info.param) ? "_absolute" : "_relative");
    });

}  // namespace
}  // namespace quorbel::testing_support
