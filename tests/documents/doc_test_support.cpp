/*
 * Builds small inputs for the document tests and runs outside programs on the results. A test
 * makes a page or drawing in memory, writes its bytes below binaryDir(), and passes the returned
 * path to a shell command. The helpers share no state, and writing the same directory and name
 * again replaces the file.
 */
#include "doc_test_support.hpp"

#include "documents/page_image.hpp"
#include "support/run_command.hpp"
#include "support/test_paths.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>
#include <vector>

namespace pf::test {

CommandResult runCommand(const std::string& command) {
  ShellRun run = runShell(command + " 2>&1");
  return {run.status, std::move(run.output)};
}

GreyImage readPgm(const std::filesystem::path& path) {
  GreyImage img;
  std::ifstream f(path, std::ios::binary);
  int maxv = 0;
  f >> img.magic >> img.w >> img.h >> maxv;
  // One whitespace byte ends the header; left in the stream, it would shift the samples by one.
  f.get();
  img.px.resize(static_cast<size_t>(img.w) * img.h);
  f.read(reinterpret_cast<char*>(img.px.data()), static_cast<std::streamsize>(img.px.size()));
  return img;
}

std::filesystem::path writeScratch(const std::string& dir, const std::string& name,
                                   const std::string& bytes) {
  auto path = binaryDir() / "test-scratch" / dir;
  std::filesystem::create_directories(path);
  path /= name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // a caller's command opens the path.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string fmt3(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

documents::PdfPageImage greyPage(long w, long h, unsigned char grey, double pw, double ph) {
  documents::PdfPageImage p;
  p.w = w;
  p.h = h;
  p.pw = pw;
  p.ph = ph;
  p.cs = "DeviceGray";
  p.filter = "FlateDecode";
  std::vector<std::uint8_t> samples(static_cast<size_t>(w) * h, grey);
  documents::deflateBytes(samples, p.data);
  return p;
}

std::string rectangleSvg(double w, double h, double strokeWidth) {
  auto num = [](double v) { return std::to_string(v); };
  // With w = 10 the width is 12.000000mm over 12 viewBox units, so one unit is one millimetre.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
         num(w + 2) + "mm\" height=\"" + num(h + 2) + "mm\" viewBox=\"-1 -1 " + num(w + 2) + " " +
         num(h + 2) + "\"><g fill=\"none\" stroke=\"#000\" stroke-width=\"" + num(strokeWidth) +
         "\"><path d=\"M0 0H" + num(w) + "V" + num(h) + "H0Z\"/><path d=\"M0 0L" + num(w) + " " + num(h) +
         "\" stroke=\"var(--fig)\"/></g></svg>";
}

} // namespace pf::test
