/*
 * Holds the table of built-in controller profiles and finds one by key. The program writer copies
 * an entry and fills in the job's own values, so the table itself stays constant.
 */
#include "machine/postprocessor_profiles.hpp"

namespace pf {

// Entries are filled by position: key, name, machine type, dialect, on, off, header, end. Most
// members are strings, so swapping two of them still compiles and would, for example, exchange
// torch on and off.
const std::vector<PostprocessorProfile> PROFILES = {
    {"plasma-generic",
     "Generic plasma XY (M3/M5)",
     "plasma",
     "gcode",
     "M3",
     "M5",
     {"G21", "G90", "G17"},
     "M30"},
    {"plasma-cam-std",
     "Common standard (selectable corner origin · relative)",
     "plasma",
     "cam-std",
     "M04",
     "M03",
     {"G71", "G91"},
     "M30"},
    {"plasma-fangling-f2100",
     "Fangling F2100B / ARCBRO Scout-II",
     "plasma",
     "gcode",
     "M07",
     "M08",
     {"G21", "G90", "G40", "G92 X0 Y0"},
     "M02"},
    {"plasma-qtplasmac",
     "LinuxCNC QtPlasmaC (material selected at machine)",
     "plasma",
     "gcode",
     "M3 $0 S1",
     "M5 $0",
     {"G21", "G40", "G49", "G64 P0.1", "G80", "G90", "G92.1", "G94", "G97", "G17"},
     "M2"},
    {"plasma-hypertherm",
     "Hypertherm EDGE Connect EIA basic contour",
     "plasma",
     "gcode",
     "M07",
     "M08",
     {"G21", "G90", "G40", "G84"},
     "M02"},
    {"laser-generic",
     "Generic laser XY (M3/M5, S power)",
     "laser",
     "gcode",
     "M3",
     "M5",
     {"G21", "G90", "G17"},
     "M30"},
};

// The pointer refers into the table and must not be deleted; null means the key has no fixed
// profile.
const PostprocessorProfile* fixedProfile(std::string_view key) {
  for (const auto& p : PROFILES)
    if (p.key == key) return &p;
  return nullptr;
}

} // namespace pf
