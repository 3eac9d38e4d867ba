#pragma once
// The start address as a QR code, so that a tablet's camera opens it: the module matrix from libqrencode,
// drawn for a terminal (two rows per line in half blocks) and as a plain bitmap for readers that decode it.
#include <string>
#include <vector>

namespace pf::server {

struct QrCode {
  int size = 0;                // modules per side, without the quiet zone
  std::vector<bool> dark;      // size × size, row by row
  bool at(int x, int y) const; // false outside the code (the quiet zone)
};

// Throws pf::UserError when the text cannot be encoded.
QrCode qrCode(const std::string& text);
// Dark modules as light-on-dark terminals show them best: the code printed dark on a light block background.
std::string qrTerminalText(const QrCode& qr);
// A binary PBM (P4) image, `scale` pixels per module, with a four-module quiet zone.
std::string qrPbm(const QrCode& qr, int scale);

} // namespace pf::server
