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

const char* const kNestingTooDeepText =
    "ERROR: the specification is nested too deeply to be translated (stack limit reached)";

struct Shape {
  const char* name;
  std::function<void(std::ostream&)> write;
};

void PrintTo(const Shape& shape, std::ostream* os) { *os << shape.name; }

void repeat(std::ostream& out, int n, const char* text) {
  for (int i = 0; i < n; ++i) out << text;
}

const Shape kShapes[] = {
    {"MillionSentences",
     [](std::ostream& o) { repeat(o, 1000000, "! X : in_a(X) => in_b(X).\n"); }},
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
    {"ConjunctionUnderTseitinAtom",
     [](std::ostream& o) {
       // Defined conjunct by conjunct, each step from a normalised copy of the rest.
       o << "? p : in_a() & ~ ( ? q : ! X : in_v(X) => ( p(X) | ( ( in_b(X) | q(X) )";
       repeat(o, 1500, " & ( in_b(X) | q(X) )");
       o << " ) ) ).\n";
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

// Under a limit on its address space (as batch systems set), a run either translates or ends with
// one of the two messages for running out of room; it never aborts or crashes, and the stack it
// reserves for deep input leaves room for the rest.
TEST(ScaleUnderAddressSpaceLimit, EndsWithAMessageOrTranslates) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than these limits allow";
#endif
  constexpr rlim_t kMB = rlim_t{1} << 20;
  const std::string done = "Done\n";
  const std::string outOfMemory = "quorbel: ERROR: out of memory\n";
  const std::string tooDeep = std::string("quorbel: ") + kNestingTooDeepText + "\n";
  struct Row {
    const char* shape;
    rlim_t limit;
    const std::string* expected;  // nullptr: translated or out of memory, either way
  } rows[] = {
      {"MillionSentences", 100 * kMB, &outOfMemory}, {"MillionSentences", 250 * kMB, nullptr},
      {"MillionSentences", 700 * kMB, &done},        {"NestedBrackets", 40 * kMB, nullptr},
      {"NestedBrackets", 400 * kMB, &done},
      {"ConjunctionUnderTseitinAtom", 100 * kMB, &done},
  };
  for (const Row& r : rows) {
    const Shape* shape = nullptr;
    for (const Shape& s : kShapes) {
      if (std::string(s.name) == r.shape) shape = &s;
    }
    ASSERT_NE(shape, nullptr) << r.shape;
    TempDir temp;
    fs::path work = temp.path() / "work", capture = temp.path() / "capture";
    fs::create_directories(work / "out");
    fs::create_directories(capture);
    {
      std::ofstream spec(work / "spec");
      shape->write(spec);
    }
    Outcome o = runCommand(work, capture, {QUORBEL_BINARY, "spec", "out"}, "C.UTF-8", r.limit);
    std::string what = std::string(r.shape) + " within " + std::to_string(r.limit / kMB) + " MB";
    std::string seen = o.status == 0 ? o.out : o.err;
    if (r.expected != nullptr) {
      EXPECT_EQ(seen, *r.expected) << what;
    } else {
      EXPECT_TRUE(seen == done || seen == outOfMemory || seen == tooDeep) << what << ": " << seen;
    }
    EXPECT_EQ(o.status, seen == done ? 0 : 1) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, Scale, testing::ValuesIn(kShapes),
                         [](const testing::TestParamInfo<Shape>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quorbel::testing_support
