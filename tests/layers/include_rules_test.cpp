// Every `#include "folder/…"` in the engine and the program folders names a folder its file may use: its
// own, one its CMake declares (pf_layer for the engine layers, PF_FOLDER_USES for the program folders), or
// one that those use in turn. The build writes these rules to include_rules.txt; a folder below engine/
// that is no layer of the build is a fault of its own.
#include "support/test_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rules = std::map<std::string, std::vector<std::string>>;

// "name: used used ..." per line.
Rules parseRules(const std::string& text) {
  // A name before the colon gets its entry even when nothing follows it, so "base: " yields a
  // known folder with an empty list. That matters later: a folder counts as part of the build by
  // having an entry, not by having uses. Lines without a colon are skipped, and a repeated name
  // adds to its earlier list.
  Rules rules;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    auto& uses = rules[line.substr(0, colon)];
    std::istringstream words(line.substr(colon + 1));
    for (std::string w; words >> w;)
      uses.push_back(w);
  }
  return rules;
}

// Walks the uses from folder outward until nothing new turns up. The folder itself is in the set
// from the start, so its own headers are allowed. Only names newly inserted into seen are queued,
// so a cycle in the rules still ends. With "app: catalog" and "catalog: kernel base", app reaches
// app, base, catalog and kernel.
std::set<std::string> reachable(const Rules& rules, const std::string& folder) {
  std::set<std::string> seen{folder};
  std::vector<std::string> todo{folder};
  while (!todo.empty()) {
    // Taken as a copy, since pop_back destroys the element.
    const std::string f = todo.back();
    todo.pop_back();
    if (auto it = rules.find(f); it != rules.end())
      for (const auto& u : it->second)
        if (seen.insert(u).second) todo.push_back(u);
  }
  return seen;
}

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const auto& n : names)
    out += (out.empty() ? "" : ", ") + n;
  return out;
}

// The comparison is exact, so service/notes.txt in the test below is passed over although it holds
// an include.
bool isSource(const fs::path& p) {
  const auto ext = p.extension();
  return ext == ".cpp" || ext == ".hpp" || ext == ".h" || ext == ".cc";
}

// One sentence per include that its file may not use, and per folder below engine/ that is no layer.
std::vector<std::string> violations(const fs::path& root, const Rules& rules) {
  // Captures only the first folder of a quoted path. The slash is required, so "local.hpp" does
  // not match, and neither does <gtk/gtk.h>. The anchor at the line start keeps a commented-out
  // include from matching, while blanks around the # are allowed.
  static const std::regex INCLUDE(R"(^\s*#\s*include\s*"([A-Za-z0-9_]+)/[^"]*")");
  std::vector<std::pair<std::string, fs::path>> folders; // rule name, directory
  // The folders below engine/ are read from the disk and not from the rules; otherwise one without
  // a rule would go unnoticed.
  if (fs::is_directory(root / "engine"))
    for (const auto& d : fs::directory_iterator(root / "engine"))
      if (d.is_directory()) folders.emplace_back(d.path().filename().string(), d.path());
  for (const auto& [name, uses] : rules)
    if (fs::is_directory(root / name) && name != "engine") folders.emplace_back(name, root / name);

  std::vector<std::string> out;
  for (const auto& [name, dir] : folders) {
    const std::string shown = fs::relative(dir, root).string();
    // One sentence stands for the whole folder; its files are not read, as there is no list to
    // judge them by.
    if (!rules.count(name)) {
      out.push_back(shown + " is not a layer of the build.");
      continue;
    }
    const std::set<std::string> allowed = reachable(rules, name);
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(dir))
      if (f.is_regular_file() && isSource(f.path())) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
      std::ifstream in(file);
      std::string line;
      // The count also advances on the continue statements below, so n stays the real line number.
      for (int n = 1; std::getline(in, line); ++n) {
        std::smatch m;
        if (!std::regex_search(line, m, INCLUDE)) continue;
        const std::string used = m[1];
        // A first folder without a rule, as in "gtest/gtest.h", is taken to be outside the layers
        // and ignored.
        if (!rules.count(used) || allowed.count(used)) continue;
        out.push_back(fs::relative(file, root).string() + ":" + std::to_string(n) + " includes " + used +
                      "/, but " + name + " may use only " + joined(allowed) + ".");
      }
    }
  }
  // Directory iteration has no fixed order, so the sentences are sorted to compare equal from run
  // to run. The order is that of text: ":10" comes before ":2".
  std::sort(out.begin(), out.end());
  return out;
}

std::string readAll(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(IncludeRules, EveryIncludeOfTheTreeKeepsTheLayerOrder) {
  const fs::path rulesFile = pf::test::binaryDir() / "include_rules.txt";
  ASSERT_TRUE(fs::exists(rulesFile));
  const Rules rules = parseRules(readAll(rulesFile));
  // A folder without a rule would slip through violations(): includes of it are ignored, and a
  // program folder is not even scanned. Hence the explicit check by name.
  for (const char* folder : {"base", "kernel", "app", "host", "server", "cli", "desktop", "service"})
    EXPECT_TRUE(rules.count(folder)) << folder << " has no rule";
  const auto found = violations(pf::test::sourceDir(), rules);
  EXPECT_TRUE(found.empty()) << [&] {
    std::string all;
    for (const auto& v : found)
      all += v + "\n";
    return all;
  }();
}

TEST(IncludeRules, AWrongIncludeOrAFolderOutsideTheLayersIsReported) {
  const fs::path root = pf::test::scratchDir("include_rules");
  const std::pair<const char*, const char*> files[] = {
      {"engine/base/units.cpp", "#include \"base/units.hpp\"\n  #  include \"kernel/tees.hpp\"\n"},
      {"engine/kernel/tees.cpp",
       "#include \"kernel/tees.hpp\"\n#include \"base/units.hpp\"\n// #include \"app/app.hpp\"\n"
       "#include \"catalog/result.hpp\"\n"},
      {"engine/app/app.hpp", "#include \"base/json.hpp\"\n#include \"catalog/result.hpp\"\n#include <map>\n"},
      {"engine/extra/x.cpp", "#include \"base/json.hpp\"\n"},
      {"service/main.cpp", "#include <gtk/gtk.h>\n#include \"local.hpp\"\n#include \"base/json.hpp\"\n"
                           "#include \"app/app.hpp\"\n"},
      {"service/notes.txt", "#include \"app/app.hpp\"\n"},
  };
  for (const auto& [path, text] : files) {
    fs::create_directories((root / path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // violations() reads it.
    std::ofstream(root / path) << text;
  }
  const Rules rules = parseRules("base: \nkernel: base\ncatalog: kernel base\napp: catalog\nservice: base\n");
  const std::vector<std::string> expected = {
      "engine/base/units.cpp:2 includes kernel/, but base may use only base.",
      "engine/extra is not a layer of the build.",
      "engine/kernel/tees.cpp:4 includes catalog/, but kernel may use only base, kernel.",
      "service/main.cpp:4 includes app/, but service may use only base, service.",
  };
  EXPECT_EQ(violations(root, rules), expected);
}

} // namespace
