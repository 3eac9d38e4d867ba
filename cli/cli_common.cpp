/*
 * Declares the options that fitting subcommands have in common and turns their text into the
 * values a computation reads. Control runs from the key to a page, then to a mode stored in the
 * values, then to the typed fields checked against that mode. The checks print their own message
 * on stderr and return nullptr or false, so a caller only has to stop with the usage exit code.
 */
#include "cli_common.hpp"

#include "catalog/compute.hpp"

#include <iostream>

namespace pf::cli {

void addUnitOption(CLI::App& sub, std::string& unit) {
  sub.add_option("--unit", unit, "Display unit of the values (default in)")
      ->check(CLI::IsMember({"in", "mm", "cm"}));
}

void addFittingOptions(CLI::App& sub, std::string& key, std::string& mode, std::string& unit) {
  sub.add_option("KEY", key, "Fitting key (see `plyforge list`)")->required();
  sub.add_option("--mode", mode, "Fitting configuration (mode id)");
  addUnitOption(sub, unit);
}

void addManufacturingOption(CLI::App& sub, std::string& manufacturing, const std::string& help) {
  sub.add_option("--manufacturing", manufacturing, help)->check(CLI::IsMember({"manual", "auto"}));
}

void addSetOption(CLI::App& sub, std::vector<std::string>& sets) {
  sub.add_option("--set", sets, "A typed value, ID=TEXT (repeatable)");
}

std::string fabricationMode(const std::string& manufacturing) {
  return manufacturing == "auto" ? "AUTO" : "MANUAL";
}

const PageInfo* pageOrUsage(const std::string& key) {
  const PageInfo* page = pageOf(key);
  if (!page) {
    std::cerr << "There is no fitting with the key \"" << key << "\"; `plyforge list` shows the keys.\n";
    return nullptr;
  }
  return page;
}

std::string modeList(const PageInfo& page) {
  std::string s;
  for (const auto& m : page.modes)
    s += (s.empty() ? "" : ", ") + m.id;
  return s.empty() ? "(none)" : s;
}

// An empty mode succeeds and leaves vals untouched, so the configuration is then whatever modeOf
// finds for those values.
bool applyMode(const PageInfo& page, const std::string& mode, Values& vals) {
  if (mode.empty()) return true;
  for (const auto& m : page.modes) {
    if (m.id == mode) {
      vals[page.key + "_mode"] = mode;
      return true;
    }
  }
  std::cerr << "The " << page.name << " has no configuration \"" << mode << "\"; its configurations are "
            << modeList(page) << ".\n";
  return false;
}

bool applySets(const PageInfo& page, const std::string& mode, const std::vector<std::string>& sets,
               const CalcInput& in, Values& vals) {
  // No list and an empty list differ: if fieldsOf throws, the ids go unchecked, while an empty
  // list refuses every id. The list is read once, before the first entry is stored.
  std::optional<std::vector<Field>> fields;
  try {
    fields = fieldsOf(page.key, in);
  } catch (const std::exception&) {
    // the compute driver reports it
  }
  for (const auto& s : sets) {
    // Only the first equals sign splits the entry, so "a=b=c" stores "b=c" under a. "a=" stores an
    // empty text, and "=5" is refused because it has no id.
    const size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "--set takes ID=TEXT, where ID is a field id that plyforge fields lists; got \"" << s
                << "\".\n";
      return false;
    }
    const std::string id = s.substr(0, eq);
    if (fields) {
      bool known = false;
      for (const auto& f : *fields)
        known = known || f.id == id;
      if (!known) {
        std::string ids;
        for (const auto& f : *fields)
          ids += (ids.empty() ? "" : ", ") + f.id;
        std::cerr << id << " is not a field of " << page.key << (mode.empty() ? "" : " (" + mode + ")")
                  << "; its fields are " << ids << ".\n";
        return false;
      }
    }
    // A repeated id overwrites the earlier value. Entries stored before a bad one stay in vals, so
    // a caller must not compute after false.
    vals[id] = s.substr(eq + 1);
  }
  return true;
}

bool applyModeAndSets(const PageInfo& page, const std::string& mode, const std::vector<std::string>& sets,
                      const CalcInput& in, Values& vals) {
  // The mode goes in first because the configuration that modeOf reads, and the fields that follow
  // from it, depend on it.
  if (!applyMode(page, mode, vals)) return false;
  return applySets(page, modeOf(page.key, vals).value_or(""), sets, in, vals);
}

std::string plainText(const std::string& rich) {
  std::string out;
  for (size_t i = 0; i < rich.size();) {
    if (rich[i] == '<') {
      // A "<" with no ">" after it is kept as ordinary text. A closed tag is dropped, except that
      // a br becomes a line break: "<b>A</b><br>B" gives A and B on two lines.
      size_t end = rich.find('>', i);
      if (end != std::string::npos) {
        std::string tag = rich.substr(i + 1, end - i - 1);
        if (tag == "br" || tag == "br/" || tag == "br /") out += "\n";
        i = end + 1;
        continue;
      }
    }
    out.push_back(rich[i++]);
  }
  return out;
}

} // namespace pf::cli
