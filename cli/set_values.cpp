/*
 * Checks and stores command line values one by one, with the mode and the field list worked out
 * once, before the first value is stored.
 */
#include "set_values.hpp"

#include "catalog/compute.hpp"

#include <iostream>

namespace pf::cli {

bool applySets(const PageInfo& page, const CalcInput& in, const std::vector<std::string>& sets,
               Values& vals) {
  std::optional<std::vector<Field>> fields;
  // When the fields cannot be worked out, fields stays empty and the loop below stores ids
  // unchecked.
  try {
    fields = fieldsOf(page.key, in);
  } catch (const std::exception&) {
    // the compute driver reports the problem with its own sentence
  }
  const std::string mode = modeOf(page.key, vals).value_or("");
  for (const auto& s : sets) {
    // Only the first '=' splits, so "a=b=c" stores "b=c" under a, and "a=" stores an empty text.
    const size_t eq = s.find('=');
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "--set takes ID=TEXT (for example --set t1_Cm=\"12 3/8\"); got \"" << s << "\".\n";
      return false;
    }
    const std::string id = s.substr(0, eq);
    if (fields) {
      bool known = false;
      std::string ids;
      for (const auto& f : *fields) {
        known = known || f.id == id;
        ids += (ids.empty() ? "" : ", ") + f.id;
      }
      if (!known) {
        std::cerr << id << " is not a field of " << page.key << (mode.empty() ? "" : " (" + mode + ")")
                  << "; its fields are " << ids << ".\n";
        return false;
      }
    }
    vals[id] = s.substr(eq + 1);
  }
  return true;
}

} // namespace pf::cli
