#include "Stack.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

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
// Room kept free below the limit for the error path, library calls and sanitizer frames; a
// quarter of a smaller stack.
constexpr std::size_t kReserve = std::size_t{64} << 20;
// Under a limit on the address space, the stack takes at most this share of it, so that what the
// translation holds still fits.
constexpr std::size_t kStackShareOfLimit = 8;
constexpr std::size_t kSmallestStack = std::size_t{256} << 10;

std::size_t reserveFor(std::size_t stackSize) { return std::min(kReserve, stackSize / 4); }

// The limit on the address space, or 0 where there is none.
std::size_t addressSpaceLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return static_cast<std::size_t>(limit.rlim_cur);
}

// The stack sizes to try, largest first.
std::vector<std::size_t> stackSizes() {
  std::vector<std::size_t> sizes(std::begin(kStackSizes), std::end(kStackSizes));
  std::size_t limit = addressSpaceLimit();
  if (limit == 0) return sizes;
  std::size_t cap = limit / kStackShareOfLimit;
  std::erase_if(sizes, [&](std::size_t size) { return size > cap; });
  if (sizes.empty() && cap >= kSmallestStack) sizes.push_back(cap);
  return sizes;
}

struct Job {
  const std::function<void()>* fn;
  std::size_t stackSize;
  std::exception_ptr failure;
};

void* runJob(void* arg) {
  Job* job = static_cast<Job*>(arg);
  stackLimit = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0)) -
               (job->stackSize - reserveFor(job->stackSize));
  try {
    (*job->fn)();
  } catch (...) {
    job->failure = std::current_exception();
  }
  return nullptr;
}

// The limit for the calling thread's own stack, or 0 where its extent is unknown.
std::uintptr_t limitOfOwnStack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* lowest = nullptr;
  std::size_t size = 0;
  int got = pthread_attr_getstack(&attr, &lowest, &size);
  pthread_attr_destroy(&attr);
  if (got != 0 || lowest == nullptr) return 0;
  return reinterpret_cast<std::uintptr_t>(lowest) + reserveFor(size);
}

}  // namespace

void runWithLargeStack(const std::function<void()>& fn) {
  for (std::size_t size : stackSizes()) {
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
  // Under a limit on the address space, not even a small stack fitting means that memory is
  // spent, and this thread's stack could not grow either.
  if (addressSpaceLimit() != 0) throw std::bad_alloc();
  // No large stack could be had: run here, within this thread's own stack.
  std::uintptr_t saved = std::exchange(stackLimit, limitOfOwnStack());
  try {
    fn();
  } catch (...) {
    stackLimit = saved;
    throw;
  }
  stackLimit = saved;
}

}  // namespace quorbel
