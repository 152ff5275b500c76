/*
 * Wraps the POSIX calls for reading an input file, writing output files and finding the working
 * directory, and uses stdio for standard output. Input bytes are handed on undecoded, while both
 * output paths convert text to the locale's encoding first where that would change it. A failing
 * call becomes a thrown Error carrying the operation's name, and errno is saved before any cleanup
 * that could overwrite it. Descriptors are closed on the error paths too, by whichever function
 * notices the failure.
 */
#include "SystemIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "Error.h"
#include "Text.h"

namespace quorbel {

InputFile::InputFile(std::string path) : path_(std::move(path)) {
  fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) throw Error::fromErrno(path_, "openFile", errno);
  struct stat st;
  // Opening a directory read-only succeeds, so it has to be detected here rather than at the first
  // read. The descriptor is closed by hand because the destructor does not run when a constructor
  // throws.
  if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    throw Error::io(path_, "openFile", "inappropriate type", std::string("is a directory"));
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::size_t InputFile::read(char* buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd_, buffer, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    // A signal that interrupts the read before any byte arrives is no failure; the loop asks
    // again.
    if (errno != EINTR) throw Error::fromErrno(path_, "hGetContents", errno);
  }
}

namespace {

// Takes over fd on failure: it is closed before the throw, so the caller must not close it again.
// On success fd stays open for the next piece.
void writeAll(int fd, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      throw Error::fromErrno(path, "hPutStr", err);
    }
    // A write may take only part of the bytes: if 4 of 10 go out, the loop continues with the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

void writeTextFile(const std::string& path, std::string_view text) {
  writeTextFile(path, std::span<const std::string_view>(&text, 1));
}

void writeTextFile(const std::string& path, std::span<const std::string_view> pieces) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Error::fromErrno(path, "openFile", errno);
  // Internal text is UTF-8 already: in a UTF-8 locale it goes out as it is, without a copy of
  // what may be hundreds of megabytes.
  // So does ASCII text in an encoding that keeps ASCII as it is, such as that of the C locale.
  auto allAscii = [&] {
    return std::ranges::all_of(pieces, [](std::string_view piece) { return text::isAscii(piece); });
  };
  // The order matters for cost: in a UTF-8 locale the pieces are never scanned for ASCII.
  if (text::localeIsUtf8() || (allAscii() && text::localeKeepsAscii())) {
    for (std::string_view piece : pieces) writeAll(fd, piece, path);
  } else {
    // Everything is encoded before anything is written, so that a character the encoding
    // lacks leaves the file empty.
    std::vector<std::string> encoded;
    for (std::string_view piece : pieces) {
      std::optional<std::string> e = text::encodeForLocale(piece);
      if (!e) {
        ::close(fd);
        throw Error::io(path, "hPutStr", "invalid argument",
                        std::string("cannot encode character"));
      }
      encoded.push_back(std::move(*e));
    }
    for (const std::string& e : encoded) writeAll(fd, e, path);
  }
  // Some file systems report a failed write only at close, so its result counts as well.
  if (::close(fd) != 0) throw Error::fromErrno(path, "hClose", errno);
}

std::string currentDirectory() {
  std::vector<char> buffer(4096);
  while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
    int err = errno;
    if (err != ERANGE) {
      throw Error::io(std::nullopt, "getCurrentDirectory", ioErrorKind(err),
                      std::string(std::strerror(err)));
    }
    // ERANGE means the path did not fit, so the buffer doubles, from 4096 to 8192 and so on, until
    // it does.
    buffer.resize(buffer.size() * 2);
  }
  return buffer.data();
}

void writeStandardOutput(std::string_view text) {
  std::optional<std::string> encoded = text::encodeForLocale(text);
  if (!encoded) {
    throw Error::io("<stdout>", "hPutStr", "invalid argument",
                    std::string("cannot encode character"));
  }
  // fwrite may only fill the buffer, so a full disk or closed pipe can first show up at the flush.
  if (std::fwrite(encoded->data(), 1, encoded->size(), stdout) != encoded->size() ||
      std::fflush(stdout) != 0) {
    int err = errno;
    std::clearerr(stdout);
    throw Error::stdoutFailure(err);
  }
}

}  // namespace quorbel
