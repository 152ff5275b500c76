#pragma once
// Deep input is a designed case: the translation runs on a thread with a large stack, and
// recursive walks call checkStack() so that input nested beyond that stack ends the run with a
// message instead of a crash.

#include <cstdint>
#include <functional>

namespace quorbel {

// Runs fn on a new thread whose stack is large enough for very deep formulas, waits for it and
// rethrows whatever it threw.
void runWithLargeStack(const std::function<void()>& fn);

namespace detail {
// The lowest stack address the current thread may reach; 0 where no limit was set.
extern thread_local std::uintptr_t stackLimit;
[[noreturn]] void throwNestingTooDeep();
}  // namespace detail

// Throws Error when the calling thread (one started by runWithLargeStack) is close to the end of
// its stack. Elsewhere it does nothing. Inline, since every level of every recursive walk calls it.
inline void checkStack() {
  if (reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) < detail::stackLimit) {
    detail::throwNestingTooDeep();
  }
}

// The message of that error.
extern const char* const kNestingTooDeepMessage;

}  // namespace quorbel
