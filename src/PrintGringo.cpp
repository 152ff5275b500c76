#include "PrintGringo.h"

namespace quorbel {

std::string joinOutputPath(std::string_view dir, std::string_view name) {
  if (name.starts_with('/')) return std::string(name);
  if (dir.empty()) return std::string(name);
  if (name.empty()) return std::string(dir);
  if (dir.ends_with('/')) return std::string(dir) + std::string(name);
  return std::string(dir) + "/" + std::string(name);
}

// Placeholder until the generator is written.
void writeOutput(const Formula&, const std::string&) {}

}  // namespace quorbel
