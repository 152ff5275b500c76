#pragma once
// The program's few contacts with the operating system: reading the specification file,
// writing output files and writing to standard output. Failures are thrown as Error.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace quorbel {

// A file open for reading; reads raw bytes as they are asked for.
class InputFile {
 public:
  // Opens path for reading; a missing file, a directory or a refused permission fails with the
  // operation "openFile".
  explicit InputFile(std::string path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads up to size bytes into buffer; 0 at the end of the file. A failing read is reported
  // with the operation "hGetContents".
  std::size_t read(char* buffer, std::size_t size);
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int fd_ = -1;
};

// Creates or truncates the file at path and writes text, converted to the locale's encoding.
// A new file gets mode 0666 less the umask; an existing one keeps its mode.
void writeTextFile(const std::string& path, std::string_view text);
// The same for a text given as consecutive pieces, each a whole number of characters.
void writeTextFile(const std::string& path, std::span<const std::string_view> pieces);

// The working directory as the system gives it; a failure is reported with the operation
// "getCurrentDirectory".
std::string currentDirectory();

// Writes text, converted to the locale's encoding, to standard output and flushes it.
void writeStandardOutput(std::string_view text);

}  // namespace quorbel
