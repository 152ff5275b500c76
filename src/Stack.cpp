#include "Stack.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <exception>

#include "Error.h"

namespace quorbel {

const char* const kNestingTooDeepMessage =
    "ERROR: the specification is nested too deeply to be translated (stack limit reached)";

namespace detail {

thread_local std::uintptr_t stackLimit = 0;

void throwNestingTooDeep() { throw Error(kNestingTooDeepMessage); }

}  // namespace detail

using detail::stackLimit;

namespace {

// Reserved address space only: pages are committed as the recursion reaches them.
constexpr std::size_t kStackSizes[] = {std::size_t{8} << 30, std::size_t{2} << 30,
                                       std::size_t{512} << 20};
// Room kept free below the limit for the error path, library calls and sanitizer frames.
constexpr std::size_t kReserve = std::size_t{64} << 20;

struct Job {
  const std::function<void()>* fn;
  std::size_t stackSize;
  std::exception_ptr failure;
};

void* runJob(void* arg) {
  Job* job = static_cast<Job*>(arg);
  stackLimit = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) -
               (job->stackSize - kReserve);
  try {
    (*job->fn)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void runWithLargeStack(const std::function<void()>& fn) {
  for (std::size_t size : kStackSizes) {
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) continue;
    Job job{&fn, size, nullptr};
    pthread_t thread;
    bool started = pthread_attr_setstacksize(&attr, size) == 0 &&
                   pthread_create(&thread, &attr, runJob, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started) continue;
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
    return;
  }
  // No large stack could be had: run here, unguarded by a limit of our own.
  fn();
}

}  // namespace quorbel
