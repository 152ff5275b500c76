#pragma once
// Error messages as data, for comparing the errors of parsing steps in tests.

#include <ostream>
#include <string>
#include <vector>

#include "ParserCombinators.h"

namespace quorbel::testing_support {

struct Msg {
  MessageKind kind;
  std::string text;
  friend bool operator==(const Msg&, const Msg&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Msg& m) {
    const char* kinds[] = {"Sys", "Un", "Expect", "Message"};
    return os << kinds[static_cast<int>(m.kind)] << " " << m.text;
  }
};

inline Msg S(std::string t) { return {MessageKind::SysUnExpect, std::move(t)}; }
inline Msg U(std::string t) { return {MessageKind::UnExpect, std::move(t)}; }
inline Msg E(std::string t) { return {MessageKind::Expect, std::move(t)}; }

inline std::vector<Msg> messages(const ParseError& e) {
  std::vector<Msg> out;
  for (const Message& m : e.messages) out.push_back({m.kind, m.str()});
  return out;
}

// Runs a step over a UTF-8 text.
template <class P>
StepResult<ValueOf<P>> run(const P& step, const std::string& text, bool tracked = true) {
  StringSource source(text);
  Input input(source, Encoding::utf8(), "t");
  return runStep(step, input, tracked);
}

}  // namespace quorbel::testing_support
