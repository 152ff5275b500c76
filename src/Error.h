#pragma once
// The one error type of the program: every failure is fatal, thrown where it is found and
// reported only at the top of Main.

#include <exception>
#include <optional>
#include <string>

namespace quorbel {

class Error : public std::exception {
 public:
  // A fatal error carrying a message text, reported unchanged.
  explicit Error(std::string message);

  // A failed input or output operation: "path: operation: kind (detail)", each optional part
  // left out when absent (an empty path is present and prints as nothing before ": ").
  static Error io(std::optional<std::string> path, std::optional<std::string> operation,
                  std::string kind, std::optional<std::string> detail);

  // A failed system call: the kind follows from the error number, the detail is the system's
  // text for it.
  static Error fromErrno(std::string path, std::string operation, int errnum);

  // The failure of a write to standard output (no path); a broken pipe is recognised by Main.
  static Error stdoutFailure(int errnum);

  const std::string& message() const noexcept { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  bool isBrokenPipeOnStdout() const noexcept { return brokenPipeOnStdout_; }

 private:
  std::string message_;
  bool brokenPipeOnStdout_ = false;
};

// The kind of I/O failure named for a system error number, such as "does not exist" for ENOENT.
const char* ioErrorKind(int errnum);

}  // namespace quorbel
