#pragma once
// A nesting view as the host keeps the ones it sent: the members computed afresh for every view in one
// record, and the two costly pieces — each part's drawing data and the facts of the machine paths — as values
// shared with the caches they came from. Telling the view after an undo from the one the page holds then
// compares pointers instead of hundreds of parts and cut-order rows, and no copy of them is made.
#include "base/json.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pf::app {

// What the machine paths and the overlap report say about one state: the view's members named in
// PATH_FACT_MEMBERS, and what its status line and utilization take from them.
struct PathFacts {
  Json facts;
  // The rows of a numbered list (a member) as they read wherever they stand, made when a delta first needs
  // them and kept with the facts, so that each state's rows are keyed once.
  mutable std::map<std::string, std::vector<std::string>, std::less<>> placeless;
};

inline constexpr const char* PATH_FACT_MEMBERS[] = {"cutRows", "cutNumbers", "kerfPaths", "partSequence"};

struct KeptView {
  Json members; // every member of the view; `parts` and the PATH_FACT_MEMBERS hold null here
  std::vector<std::shared_ptr<const Json>> parts;
  std::shared_ptr<const PathFacts> paths;
};

// The whole view, as a page that holds none gets it.
Json wholeView(const KeptView& view);

} // namespace pf::app
