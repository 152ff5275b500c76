// Large and deeply nested specifications, generated at test time: each must translate, never
// crash, and take time roughly linear in its size.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "Process.h"

namespace quorbel::testing_support {
namespace {

namespace fs = std::filesystem;

struct Shape {
  const char* name;
  std::function<void(std::ostream&)> write;
};

void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

void repeat(std::ostream& out, int n, const char* text) {
  for (int i = 0; i < n; ++i) out << text;
}

const Shape kShapes[] = {
    {"MillionSentences", [](std::ostream& o) { repeat(o, 1000000, "! X : in_a(X) => in_b(X).\n"); }},
    {"NestedBrackets",
     [](std::ostream& o) {
       repeat(o, 100000, "( ");
       o << "in_a()";
       repeat(o, 100000, " )");
       o << ".\n";
     }},
    {"Tildes",
     [](std::ostream& o) {
       repeat(o, 100001, "~ ");
       o << "in_a().\n";
     }},
    {"AndChain",
     [](std::ostream& o) {
       o << "in_a()";
       repeat(o, 100000, " & in_b()");
       o << ".\n";
     }},
    {"ImplicationChain",
     [](std::ostream& o) {
       o << "in_a()";
       repeat(o, 100000, " => in_b()");
       o << ".\n";
     }},
    {"NestedQuantifiers",
     [](std::ostream& o) {
       repeat(o, 100000, "! X : ");
       o << "in_a(X).\n";
     }},
    {"NestedLevels",
     [](std::ostream& o) {
       o << "? p : in_a() & ";
       repeat(o, 300, "~ ( ? q : ( p() | q() ) & ");
       o << "p()";
       repeat(o, 300, " )");
       o << ".\n";
     }},
};

class Scale : public testing::TestWithParam<Shape> {};

TEST_P(Scale, TranslatesWithoutCrashing) {
  TempDir temp;
  ASSERT_FALSE(temp.path().empty());
  fs::path work = temp.path() / "work", capture = temp.path() / "capture";
  fs::create_directories(work / "out");
  fs::create_directories(capture);
  {
    std::ofstream spec(work / "spec");
    GetParam().write(spec);
  }
  auto start = std::chrono::steady_clock::now();
  Outcome o = runCommand(work, capture, {QUORBEL_BINARY, "spec", "out"});
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(o.status, 0) << o.err.substr(0, 2000);
  EXPECT_EQ(o.out, "Done\n");
  EXPECT_LT(seconds, 120.0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Scale, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorbel::testing_support
