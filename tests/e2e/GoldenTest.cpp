// Runs the built quorbel binary on every case under tests/cases and compares what it did with
// what the case expects. A case is a folder holding some of:
//   spec      the specification, copied to spec in a fresh working folder (a link, such as one
//             to a bundled example, is followed)
//   setup/    copied into the working folder first (pre-existing output files, links, ...);
//             its files get mode 755 when executable, 644 otherwise
//   args      the arguments, one per line (default: "spec" and "out"); an empty file: none
//   no-out-dir  when present, the folder out is not created before the run
//   stdout, stderr, status   expected; missing means empty, empty and 0
//   out/      the expected output folder, file for file and byte for byte; missing means that
//             the output folder holds nothing after the run
//   outdir    which folder of the working folder is compared with out/ (default "out")
//   ignore    paths under that folder left out of the comparison, one per line
//   modes     lines "path octal-mode" that files under that folder must have
//   locale    the locale the run has in LC_ALL (default C.UTF-8)
// The run has LC_ALL=C.UTF-8 unless locale says otherwise, umask 022, the working folder as current directory and no input.
// The working folder's path differs from run to run: in output files it reads @WORKDIR@.
// With QUORBEL_REGENERATE=1 in the environment the expectations are written from the actual
// run instead of compared; read the diff before committing them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Process.h"

namespace fs = std::filesystem;

namespace {

using quorbel::testing_support::Outcome;
using quorbel::testing_support::lines;
using quorbel::testing_support::readFile;
using quorbel::testing_support::writeFile;

std::vector<fs::path> findCases() {
  std::vector<fs::path> cases;
  fs::path root = QUORBEL_CASES;
  if (!fs::exists(root)) return cases;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    if (!it->is_directory()) continue;
    fs::path d = it->path();
    if (fs::exists(d / "spec") || fs::exists(d / "args")) {
      cases.push_back(fs::relative(d, root));
      it.disable_recursion_pending();
    }
  }
  std::sort(cases.begin(), cases.end());
  return cases;
}

// The regular files and links below dir, by relative path, with their contents.
std::map<std::string, std::string> tree(const fs::path& dir, const std::set<std::string>& ignore) {
  std::map<std::string, std::string> files;
  if (!fs::exists(dir)) return files;
  for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
       ++it) {
    // Lexically, so that a link is named by its own path, not by where it points.
    std::string rel = it->path().lexically_relative(dir).generic_string();
    if (ignore.count(rel)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_symlink()) {
      files[rel] = "<link to " + fs::read_symlink(it->path()).string() + ">";
    } else if (it->is_regular_file()) {
      files[rel] = readFile(it->path());
    } else if (it->is_directory() && fs::is_empty(it->path())) {
      files[rel + "/"] = "";
    }
  }
  return files;
}

class Golden : public testing::TestWithParam<fs::path> {};

TEST_P(Golden, MatchesExpectation) {
  fs::path caseDir = fs::path(QUORBEL_CASES) / GetParam();
  auto optional = [&](const char* name, const std::string& fallback) {
    return fs::exists(caseDir / name) ? readFile(caseDir / name) : fallback;
  };

  quorbel::testing_support::TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  const fs::path& base = temp.path();
  fs::path work = base / "work", capture = base / "capture";
  fs::create_directories(work);
  fs::create_directories(capture);
  if (fs::exists(caseDir / "setup")) {
    fs::copy(caseDir / "setup", work, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    // A checkout's modes follow the umask it was made under; give set-up files fixed ones.
    for (auto& entry : fs::recursive_directory_iterator(work)) {
      if (entry.is_symlink() || !entry.is_regular_file()) continue;
      bool executable = (entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none;
      fs::permissions(entry.path(), executable ? fs::perms(0755) : fs::perms(0644));
    }
  }
  if (fs::exists(caseDir / "spec")) fs::copy_file(caseDir / "spec", work / "spec");
  if (!fs::exists(caseDir / "no-out-dir") && !fs::exists(work / "out")) {
    fs::create_directory(work / "out");
  }

  std::vector<std::string> args =
      fs::exists(caseDir / "args") ? lines(readFile(caseDir / "args"))
                                   : std::vector<std::string>{"spec", "out"};
  std::vector<std::string> command{QUORBEL_BINARY};
  command.insert(command.end(), args.begin(), args.end());
  std::vector<std::string> localeLines = lines(optional("locale", "C.UTF-8"));
  Outcome o = quorbel::testing_support::runCommand(work, capture, command, localeLines.at(0));

  std::vector<std::string> outdirLines = lines(optional("outdir", "out"));
  fs::path outDir = work / (outdirLines.empty() ? "out" : outdirLines[0]);
  std::vector<std::string> ignoreLines = lines(optional("ignore", ""));
  std::set<std::string> ignore(ignoreLines.begin(), ignoreLines.end());
  auto actualTree = tree(outDir, ignore);
  const std::string workPath = work.string();
  constexpr std::string_view kWorkPlaceholder = "@WORKDIR@";
  for (auto& [rel, content] : actualTree) {
    for (std::size_t at = content.find(workPath); at != std::string::npos;
         at = content.find(workPath, at + kWorkPlaceholder.size())) {
      content.replace(at, workPath.size(), kWorkPlaceholder);
    }
  }

  if (getenv("QUORBEL_REGENERATE") != nullptr) {
    auto put = [&](const char* name, const std::string& content, const std::string& fallback) {
      if (content == fallback) {
        fs::remove(caseDir / name);
      } else {
        writeFile(caseDir / name, content);
      }
    };
    put("stdout", o.out, "");
    put("stderr", o.err, "");
    put("status", std::to_string(o.status) + "\n", "0\n");
    fs::remove_all(caseDir / "out");
    // From the compared texts, so that the placeholder is written; links are copied as links.
    for (const auto& [rel, content] : actualTree) {
      fs::path target = caseDir / "out" / rel;
      fs::create_directories(target.parent_path());
      if (rel.ends_with('/')) continue;
      if (fs::is_symlink(outDir / rel)) {
        fs::copy_symlink(outDir / rel, target);
      } else {
        writeFile(target, content);
      }
    }
  } else {
    EXPECT_EQ(o.out, optional("stdout", "")) << "standard output";
    EXPECT_EQ(o.err, optional("stderr", "")) << "standard error";
    std::vector<std::string> statusLines = lines(optional("status", "0"));
    EXPECT_EQ(o.status, std::stoi(statusLines.at(0))) << "exit status";
    auto expectedTree = tree(caseDir / "out", {});
    for (auto& [rel, content] : expectedTree) {
      auto it = actualTree.find(rel);
      if (it == actualTree.end()) {
        ADD_FAILURE() << "missing output file " << rel;
      } else {
        EXPECT_EQ(it->second, content) << "output file " << rel;
      }
    }
    for (auto& [rel, content] : actualTree) {
      if (!expectedTree.count(rel)) ADD_FAILURE() << "unexpected output file " << rel;
    }
    for (const std::string& line : lines(optional("modes", ""))) {
      std::istringstream fields(line);
      std::string rel, mode;
      fields >> rel >> mode;
      struct stat st;
      ASSERT_EQ(lstat((outDir / rel).c_str(), &st), 0) << rel;
      EXPECT_EQ(st.st_mode & 07777, std::stoul(mode, nullptr, 8)) << "mode of " << rel;
    }
  }
}

std::string caseName(const testing::TestParamInfo<fs::path>& info) {
  std::string name = info.param.generic_string();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Golden, testing::ValuesIn(findCases()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
