#pragma once
// Helpers of the document tests: running Debian's PDF tools on written files and building small inputs.
#include "documents/pdf_writer.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace pf::test {

struct CommandResult {
  int status = -1;
  std::string output; // standard output and error together
};
CommandResult runCommand(const std::string& command);

std::filesystem::path writeScratch(const std::string& dir, const std::string& name, const std::string& bytes);

// A length with three decimals, standing in for the application's inch format.
std::string fmt3(double v);

// A binary greyscale image (PGM, as pdftoppm -gray writes it): its magic, size and one byte a pixel, row by
// row. A file that cannot be read gives an empty magic and no pixels.
struct GreyImage {
  std::string magic;
  int w = 0, h = 0;
  std::vector<unsigned char> px;
};
GreyImage readPgm(const std::filesystem::path& path);

// A grey page image of w x h pixels, deflated, all samples `grey`.
documents::PdfPageImage greyPage(long w, long h, unsigned char grey, double pw, double ph);

// An SVG like the flat-pattern drawing: a w x h mm rectangle in a viewBox of the box plus 1 mm margins, with
// its stroke width taken from the caller.
std::string rectangleSvg(double w, double h, double strokeWidth);

} // namespace pf::test
