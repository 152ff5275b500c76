#pragma once
// Deep input is a designed case: the translation runs on a thread with a large stack, and
// recursive walks call checkStack() so that input nested beyond that stack ends the run with a
// message instead of a crash.

#include <functional>

namespace quorbel {

// Runs fn on a new thread whose stack is large enough for very deep formulas, waits for it and
// rethrows whatever it threw.
void runWithLargeStack(const std::function<void()>& fn);

// Throws Error when the calling thread (one started by runWithLargeStack) is close to the end of
// its stack. Elsewhere it does nothing.
void checkStack();

// The message of that error.
extern const char* const kNestingTooDeepMessage;

}  // namespace quorbel
