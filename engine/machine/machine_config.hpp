#pragma once
// Which cutting machine a job is for and how it is driven. A MachineConfig only ever exists complete and
// valid: every stored or typed configuration goes through the validating constructor, which fills the
// defaults and refuses the first broken rule with its sentence.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.hpp"
#include "machine/custom_profile.hpp"

namespace pf {

struct PostprocessorInfo {
  std::string_view key;
  std::string_view name; // as offered in the machine step's list
};
// The nine postprocessor keys in the order of the machine step's list.
extern const std::vector<PostprocessorInfo> POSTPROCESSORS;
// Display name of a postprocessor key, or the empty text for an unknown key.
std::string postprocessorName(std::string_view key);

inline constexpr std::string_view START_CORNERS[] = {"bottom-left", "bottom-right", "top-left", "top-right"};

class MachineConfig {
public:
  // o: a JSON record (default: empty record = all defaults). Throws pf::UserError.
  explicit MachineConfig(const Json& o = Json::object());

  std::string machineType = "plasma";
  std::string material = "galvanized";
  std::optional<std::string> laserSource;
  double thickness = 1;
  double kerf = 0;
  double speed = 1200;
  std::string postprocessor = "plasma-generic";
  std::string fileExtension = "txt";
  std::string openPathPolicy = "reject";
  std::optional<std::string> programUnit;
  std::optional<std::string> dxfUnit;
  std::optional<std::string> startCorner;
  std::optional<CustomProfile> customProfile;
  std::optional<std::string> arcCenterMode;
  std::optional<double> power;
  std::optional<double> powerMaximum;

  // Members in their fixed order; optional members only when present. MachineConfig(c.toJson()) == c.
  Json toJson() const;
};

// The postprocessor's own origin corner, used while the user has never chosen one.
std::string defaultStartCorner(std::string_view postprocessor);

} // namespace pf
