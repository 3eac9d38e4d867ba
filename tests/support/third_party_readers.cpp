/*
 * Hands exported texts to the Python script export_check.py and turns its JSON answer into
 * reports. The texts of one call go to numbered files in a scratch folder, a single script run
 * reads them all, and the answer must be an array with one element per text. A refused file yields
 * a report with ok false and its error, while a run without a usable answer throws. The
 * single-text functions are batches of one.
 */
#include "support/third_party_readers.hpp"

#include "support/test_paths.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace pf::test {
namespace {

namespace fs = std::filesystem;

// Debian's interpreter is the one that has python3-ezdxf; a user's own python3 earlier on PATH may not.
std::string python() {
  if (fs::exists("/usr/bin/python3")) return "/usr/bin/python3";
  return "python3";
}

// Inside single quotes the shell treats only the quote itself as special, so each one is closed,
// escaped and reopened: a'b becomes 'a'\''b'.
std::string quoted(const std::string& s) {
  std::string out = "'";
  for (char c : s)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Writes each text to its own file with the given extension and returns the reader's JSON list.
nlohmann::json runChecker(const std::vector<std::string>& texts, const std::string& ext) {
  static std::atomic<int> run{0};
  // The process id and the counter keep the name unique; since scratchDir empties an existing
  // folder, parallel test processes would otherwise delete each other's files.
  const fs::path dir =
      scratchDir("third-party-readers-" + std::to_string(getpid()) + "-" + std::to_string(run++));
  std::string cmd = python() + " " + quoted((sourceDir() / "tests/support/export_check.py").string());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    const fs::path file = dir / ("file" + std::to_string(i) + ext);
    // The temporary stream closes at the end of this statement, so the file is written out before
    // the command runs.
    std::ofstream(file, std::ios::binary) << texts[i];
    cmd += " " + quoted(file.string());
  }
  // With the error output merged in, a Python traceback makes the parse fail and shows up in the
  // exception's text.
  cmd += " 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(cmd.c_str(), "r"), pclose);
  if (!pipe) throw std::runtime_error("cannot start " + cmd);
  std::string out;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, pipe.get()))
    out.append(buf, n);
  // Closing waits for the script to end, so the folder is not removed while it still reads.
  pipe.reset();
  fs::remove_all(dir);
  // With exceptions switched off, malformed text gives a discarded value, which is not an array
  // and so fails the next check.
  auto parsed = nlohmann::json::parse(out, nullptr, false);
  if (!parsed.is_array() || parsed.size() != texts.size())
    throw std::runtime_error("the reader check did not answer as expected: " + out);
  return parsed;
}

// Null or another non-array value gives an empty vector.
template <class T> std::vector<T> strings(const nlohmann::json& j) {
  std::vector<T> v;
  if (j.is_array())
    for (const auto& x : j)
      v.push_back(x.get<T>());
  return v;
}

Extents extentsOf(const nlohmann::json& j) {
  return {j[0].get<double>(), j[1].get<double>(), j[2].get<double>(), j[3].get<double>()};
}

} // namespace

std::vector<DxfReport> readDxfFiles(const std::vector<std::string>& dxfTexts) {
  std::vector<DxfReport> reports;
  for (const auto& j : runChecker(dxfTexts, ".dxf")) {
    DxfReport r;
    r.ok = j.value("ok", false);
    r.error = j.value("error", "");
    r.asciiOnly = j.value("asciiOnly", false);
    // Indexing a const JSON object requires the key to exist, so the fields below are touched only
    // when the file was accepted.
    if (r.ok) {
      r.auditErrors = strings<std::string>(j["errors"]);
      r.auditFixes = strings<std::string>(j["fixes"]);
      r.version = j.value("version", "");
      if (j["insunits"].is_number_integer()) r.insunits = j["insunits"].get<int>();
      if (j["measurement"].is_number_integer()) r.measurement = j["measurement"].get<int>();
      for (const auto& [k, v] : j["counts"].items())
        r.counts[k] = v.get<int>();
      for (const auto& [k, v] : j["types"].items())
        r.types[k] = v.get<int>();
      if (j.contains("radii"))
        for (const auto& [k, v] : j["radii"].items())
          r.radii[k] = strings<double>(v);
      r.texts = strings<std::string>(j["texts"]);
      for (const auto& [k, v] : j["extents"].items())
        r.extents[k] = extentsOf(v);
      if (j.contains("geometryExtents")) r.geometryExtents = extentsOf(j["geometryExtents"]);
    }
    reports.push_back(std::move(r));
  }
  return reports;
}

std::vector<SvgReport> readSvgFiles(const std::vector<std::string>& svgTexts) {
  std::vector<SvgReport> reports;
  for (const auto& j : runChecker(svgTexts, ".svg")) {
    SvgReport r;
    r.ok = j.value("ok", false);
    r.error = j.value("error", "");
    if (r.ok) {
      r.root = j.value("root", "");
      if (j["width"].is_string()) r.width = j["width"].get<std::string>();
      if (j["height"].is_string()) r.height = j["height"].get<std::string>();
      r.viewBox = strings<double>(j["viewBox"]);
      if (j["title"].is_string()) r.title = j["title"].get<std::string>();
      for (const auto& [k, v] : j["layers"].items())
        r.layers[k] = v.get<int>();
      // A layer whose dash value is not a string still gets an entry, which tells it apart from an
      // absent layer.
      for (const auto& [k, v] : j["dashes"].items())
        r.dashes[k] = v.is_string() ? v.get<std::string>() : "";
      r.texts = strings<std::string>(j["texts"]);
    }
    reports.push_back(std::move(r));
  }
  return reports;
}

DxfReport readDxf(const std::string& dxfText) {
  return readDxfFiles({dxfText}).at(0);
}
SvgReport readSvg(const std::string& svgText) {
  return readSvgFiles({svgText}).at(0);
}

} // namespace pf::test
