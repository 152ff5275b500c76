#include "TheoryParser.h"

#include "SystemIO.h"

namespace quorbel {

// Until the grammar exists, a run only opens the specification file.
Formula parseTheoryFile(const std::string& path) {
  InputFile file(path);
  return TrueF();
}

}  // namespace quorbel
