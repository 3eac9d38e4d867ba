/*
 * Picks a fixed explanatory text by exact postprocessor key. The texts repeat facts held in the
 * profiles and in the program writer, so a change there needs the matching change here.
 */
#include "machine/postprocessor_notes.hpp"

namespace pf {

std::string postprocessorNote(std::string_view key) {
  // The relative I/J agrees with program, which refuses absolute arc centres for this key. The
  // profile's G92 X0 Y0 makes the torch's current position the origin, which is why it must be
  // placed first.
  if (key == "plasma-fangling-f2100")
    return "Fangling F2100B: adapted per the ARCBRO Scout-II 2019 manual; does not apply to all Fangling "
           "models. "
           "Uses relative I/J and G92 X0 Y0. Before starting, position the torch at the part group origin "
           "(the "
           "bounding box corner selected in TXT cut start), select plasma at the machine and configure "
           "pierce "
           "timing. The file cancels machine-side kerf compensation to avoid double compensation.";
  // M04 and M03 here are the on and off words of this key's profile, and G91 comes from its
  // header.
  if (key == "plasma-cam-std")
    return "Common standard (CAM STD WADR, same format as the shop Example 1): by default the top-left "
           "corner of "
           "the part group maps to machine (0,0) with y pointing down. You can change it to bottom-left / "
           "bottom-right / top-right in \"TXT cut start\"; coordinates are converted from the selected "
           "corner of "
           "the part group bounding box. G91 relative coordinates, dimensions in 0.1 mm; M04 starts cutting, "
           "M03 "
           "stops cutting; (PART 1) / (PARK) / (END OF SHEET) / M30. Arcs are broken into G01 polylines with "
           "chord "
           "height ≤0.05 mm (Example 1 contains only G00/G01). Speed is written on F (Example 1 uses "
           "F20000.0; "
           "adjust \"General XY cutting speed\" to suit your shop). Before running on the machine, check "
           "shape "
           "orientation and start point in a CAM viewer.";
  // The header supplies the 0.1 mm smoothing tolerance, and program writes G91.1 or G90.1 for the
  // arc centre mode.
  if (key == "plasma-qtplasmac")
    return "QtPlasmaC: select the material and configure pierce/height control at the machine. This setup "
           "reads "
           "the cutting speed from the material table on the machine and does not use the general XY speed "
           "entered below. Initialization clears the G92 offset and uses G54–G59.3 work coordinates; path "
           "smoothing tolerance is 0.1 mm. Arc center mode is set explicitly by the file; relative if not "
           "selected.";
  // Program leaves the F word out for this key, so the entered speed only serves the trial run's
  // times.
  if (key == "plasma-hypertherm")
    return "Hypertherm EDGE Connect basic contour: no F-Code is written; cutting speed is determined by the "
           "Cut "
           "Chart/process settings on the machine. The \"General XY cutting speed\" below has no effect on "
           "this "
           "template. It is not a full XPR process program with G59 process selection, piercing, and other "
           "parameters.";
  // Every other key, including the generic and custom ones, has no note.
  return {};
}

} // namespace pf
