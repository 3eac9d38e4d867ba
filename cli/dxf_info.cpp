// `plyforge dxf-info FILE [--json]`: reads a DXF file the way an import does (decode, parse) and reports
// unit handling, entity counts per layer and type, bounds in mm, annotations and the warnings.
#include "command_registry.hpp"

#include "base/error.hpp"
#include "base/json.hpp"
#include "geometry/dxf_reader.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace pf::cli {
namespace {

// Returns the file's raw bytes, or throws a UserError that names the path; the command's action
// turns that into its message and exit code.
std::string readFile(const std::string& path) {
  // A folder opens as a stream that reads as nothing, which the parser would call a damaged drawing.
  std::error_code ec;
  // The overload with an error code does not throw. A path that does not exist counts as no folder
  // here and is reported by the open below.
  if (std::filesystem::is_directory(path, ec))
    throw UserError(path + " is a folder, not a DXF file; name a .dxf file inside it.");
  // Binary mode leaves the bytes as they are, since working out the text encoding is left to
  // decodeDxfBytes.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UserError("Cannot read " + path + ": " + std::strerror(errno) + ".");
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) throw UserError("Cannot read " + path + ": the file could not be read to its end.");
  return std::move(s).str();
}

// Gives the shortest text that reads back as the same double, whatever the locale: 25.4 stays
// 25.4, and 100000 becomes 1e+05 because that form is shorter. to_chars writes no terminating
// zero, so the string is built up to r.ptr.
std::string num(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Any other value ends in the last line, so a new unit name needs a case of its own here or it is
// shown as not declared.
std::string unitLine(const std::string& declared) {
  if (declared == "mm") return "millimetres (declared)";
  if (declared == "inch") return "inches (declared), converted at 1 in = 25.4 mm";
  if (declared == "unspecified") return "unspecified in the file; read as 1 unit = 1 mm";
  return "not declared; read as 1 unit = 1 mm";
}

// The summary is const, so indexing cannot create a missing key: each key read here has to be
// present in what dxfSummaryJson returns.
void printText(const std::string& file, const Json& s) {
  std::cout << "File: " << file << "\n";
  std::cout << "Units: " << unitLine(s["declaredUnits"].get<std::string>()) << "\n";
  std::cout << "Entities: " << s["entities"].get<std::size_t>();
  bool firstType = true;
  for (const auto& [type, n] : s["types"].items()) {
    std::cout << (firstType ? " (" : ", ") << type << " " << n.get<std::size_t>();
    firstType = false;
  }
  std::cout << (firstType ? "" : ")") << "\n";
  for (const auto& [layer, counts] : s["layers"].items()) {
    std::cout << "  " << layer << ":";
    bool first = true;
    for (const auto& [type, n] : counts.items()) {
      std::cout << (first ? " " : ", ") << type << " " << n.get<std::size_t>();
      first = false;
    }
    std::cout << "\n";
  }
  const Json& b = s["bounds"];
  std::cout << "Bounds (mm): x " << num(b["minX"]) << " to " << num(b["maxX"]) << ", y " << num(b["minY"])
            << " to " << num(b["maxY"]) << " (" << num(b["width"]) << " x " << num(b["height"]) << ")\n";
  std::cout << "Annotations: " << s["annotations"].size() << "\n";
  for (const auto& a : s["annotations"])
    std::cout << "  \"" << a["text"].get<std::string>() << "\" at (" << num(a["x"]) << ", " << num(a["y"])
              << "), height " << num(a["height"]) << "\n";
  const std::string warnings = s["warnings"].get<std::string>();
  std::cout << "Warnings: " << (warnings.empty() ? "none" : warnings) << "\n";
}

const CliCommand cmd{
    "dxf-info", "Read a DXF R12 file as an import would and report its units, entities, bounds and warnings.",
    [](CLI::App& sub) -> std::function<int()> {
      // Both values live on the heap and are shared with the action, because parsing fills them in
      // after this function has returned.
      auto file = std::make_shared<std::string>();
      auto json = std::make_shared<bool>(false);
      sub.add_option("file", *file, "The DXF file to read")->required();
      sub.add_flag("--json", *json, "Print the report as JSON");
      return [file, json]() -> int {
        Json summary;
        // Reading, decoding and parsing run as one chain, so a UserError from any of the three
        // ends here. Other exceptions pass through to the caller.
        try {
          summary = geo::dxfSummaryJson(geo::parseDxfR12(geo::decodeDxfBytes(readFile(*file))));
        } catch (const UserError& e) {
          // With --json a failure still gives stdout a JSON object to parse, and the plain
          // sentence goes to stderr in both modes.
          if (*json) std::cout << Json{{"error", e.what()}}.dump() << "\n";
          std::cerr << e.what() << "\n";
          return EXIT_ERROR_RESULT;
        }
        if (*json) {
          // Starts from the file name and copies the summary's entries in beside it, so the report
          // stays one flat object.
          Json out = {{"file", *file}};
          for (const auto& [k, v] : summary.items())
            out[k] = v;
          std::cout << out.dump(2) << "\n";
        } else {
          printText(*file, summary);
        }
        return EXIT_RESULT;
      };
    }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
