/*
 * Pours the file's stream buffer into a string stream and returns the collected text.
 */
#include "support/file_bytes.hpp"

#include <fstream>
#include <sstream>

namespace pf::test {

std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace pf::test
