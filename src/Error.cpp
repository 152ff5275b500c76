/*
 * Builds the texts of fatal errors and sorts system error numbers into named kinds. Failed system
 * calls and failed writes to standard output both get their kind from ioErrorKind and their layout
 * from Error::io. The number itself is not kept: only the finished text and a broken-pipe flag
 * remain.
 */
#include "Error.h"

#include <cerrno>
#include <cstring>

namespace quorbel {

Error::Error(std::string message) : message_(std::move(message)) {}

Error Error::io(std::optional<std::string> path, std::optional<std::string> operation,
                std::string kind, std::optional<std::string> detail) {
  std::string text;
  if (path) text += *path + ": ";
  if (operation) text += *operation + ": ";
  text += kind;
  if (detail) text += " (" + *detail + ")";
  return Error(std::move(text));
}

// The caller passes the saved number, since a later library call may overwrite errno. ENOENT on
// "a.lp" during "open" gives "a.lp: open: does not exist (...)", with the system's text in the
// brackets.
Error Error::fromErrno(std::string path, std::string operation, int errnum) {
  return io(std::move(path), std::move(operation), ioErrorKind(errnum), std::strerror(errnum));
}

Error Error::stdoutFailure(int errnum) {
  Error e = io("<stdout>", "hPutStr", ioErrorKind(errnum), std::string(std::strerror(errnum)));
  // The kind cannot tell this case apart, because ECONNRESET also reads "resource vanished"; only
  // EPIPE sets the flag.
  e.brokenPipeOnStdout_ = errnum == EPIPE;
  return e;
}

// The results are string literals, so nobody frees them. Labels must differ in value: on Linux
// EWOULDBLOCK equals EAGAIN, and listing both would not compile.
const char* ioErrorKind(int errnum) {
  switch (errnum) {
    case ENOENT: case ENXIO: case ESRCH: case ECHILD: case ECONNREFUSED: case EHOSTDOWN:
    case EHOSTUNREACH: case ENETUNREACH: case ENODATA: case ENOMSG: case ENONET:
      return "does not exist";
    case EACCES: case EPERM: case EROFS: case EDQUOT: case EFBIG:
      return "permission denied";
    case EISDIR: case ENOTDIR: case EBADMSG:
      return "inappropriate type";
    case EEXIST: case EALREADY: case EINPROGRESS: case EISCONN:
      return "already exists";
    case EBUSY: case EADDRINUSE: case EDEADLK: case ETXTBSY:
      return "resource busy";
    case ENOSPC: case ENOMEM: case EMFILE: case ENFILE: case EAGAIN: case E2BIG: case EMLINK:
    case EMSGSIZE: case ENOBUFS: case ENOLCK: case ENOSR: case ETOOMANYREFS: case EUSERS:
      return "resource exhausted";
    case EINVAL: case EBADF: case EDOM: case EILSEQ: case ELOOP: case ENAMETOOLONG: case ENOEXEC:
    case ENOTBLK: case ENOTCONN: case ENOTSOCK: case EDESTADDRREQ: case ENOSTR:
      return "invalid argument";
    case ENOTTY: case EREMOTE: case ESHUTDOWN:
      return "illegal operation";
    case EIO:
      return "hardware fault";
    case EINTR:
      return "interrupted";
    case EPROTO: case EPROTONOSUPPORT: case EPROTOTYPE:
      return "protocol error";
    case EPIPE: case ECONNRESET: case ENETDOWN: case ENETRESET: case ENOLINK: case ECOMM:
    case EIDRM: case ESTALE: case EREMCHG:
      return "resource vanished";
    case ETIMEDOUT: case ETIME:
      return "timeout";
    case ENOSYS: case EOPNOTSUPP: case ENODEV: case EXDEV: case ESPIPE: case ERANGE:
    case EAFNOSUPPORT: case EPFNOSUPPORT: case ENOPROTOOPT: case ESOCKTNOSUPPORT: case EMULTIHOP:
    case EADDRNOTAVAIL:
      return "unsupported operation";
    // Zero and unlisted numbers end here, so the result is never null.
    default:
      return "failed";
  }
}

}  // namespace quorbel
