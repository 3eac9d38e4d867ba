#pragma once
// The parts of the nesting project file that other nesting code shares: the normalised entity records, the
// part DXF, and the two component records.
#include "base/json.hpp"
#include "geometry/types.hpp"
#include "nesting/nesting_layout.hpp"

#include <string>
#include <vector>

namespace pf::nest {

inline constexpr std::size_t PROJECT_BYTES_LIMIT = 20 * 1024 * 1024;
inline constexpr std::size_t PROJECT_PART_LIMIT = 500;
inline constexpr int PIECE_COUNT_LIMIT = 500;

// The entity list of a file, validated and normalised; throws the project's geometry messages.
std::vector<geo::Entity> projectEntities(const Json& list);
// The normalised record of an entity (members in the file's order).
Json entityJson(const geo::Entity& e);
// DXF R12 text of the untransformed entities at full precision, circles kept whole.
std::string projectDxf(const std::vector<geo::Entity>& entities);
// Whether two entity lists describe the same geometry: same types, layers and flags, numbers within 1e-6.
bool sameGeometry(const std::vector<geo::Entity>& a, const std::vector<geo::Entity>& b);

ComponentSource readPartSource(const Json& record);
Json toJson(const ComponentSource& s);
ComponentInstance readComponentInstance(const Json& record);
Json toJson(const ComponentInstance& c);

// A text cut to at most `limit` code points (never inside a UTF-8 sequence).
std::string cutToCodePoints(const std::string& text, std::size_t limit);

} // namespace pf::nest
