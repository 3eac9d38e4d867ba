#include "server/qr_code.hpp"

#include "base/error.hpp"

#include <qrencode.h>

#include <memory>

namespace pf::server {

namespace {
constexpr int QUIET = 4; // the quiet zone a reader needs around the code, in modules
}

bool QrCode::at(int x, int y) const {
  return x >= 0 && y >= 0 && x < size && y < size && dark[static_cast<std::size_t>(y * size + x)];
}

QrCode qrCode(const std::string& text) {
  const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(text.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code) throw pf::UserError("The start address could not be turned into a QR code.");
  QrCode qr;
  qr.size = code->width;
  qr.dark.resize(static_cast<std::size_t>(qr.size * qr.size));
  for (std::size_t i = 0; i < qr.dark.size(); ++i)
    qr.dark[i] = (code->data[i] & 1) != 0; // bit 0 is the module's colour; the others are encoder notes
  return qr;
}

std::string qrTerminalText(const QrCode& qr) {
  std::string out;
  for (int y = -QUIET; y < qr.size + QUIET; y += 2) {
    for (int x = -QUIET; x < qr.size + QUIET; ++x) {
      const bool top = qr.at(x, y), bottom = qr.at(x, y + 1);
      // Light is drawn, dark is left blank, so the code reads right on a dark terminal background.
      out += top ? (bottom ? " " : "\u2584") : (bottom ? "\u2580" : "\u2588");
    }
    out += '\n';
  }
  return out;
}

std::string qrPbm(const QrCode& qr, int scale) {
  const int side = (qr.size + 2 * QUIET) * scale;
  std::string out = "P4\n" + std::to_string(side) + " " + std::to_string(side) + "\n";
  const int rowBytes = (side + 7) / 8;
  for (int py = 0; py < side; ++py) {
    std::string row(static_cast<std::size_t>(rowBytes), '\0');
    for (int px = 0; px < side; ++px)
      if (qr.at(px / scale - QUIET, py / scale - QUIET))
        row[static_cast<std::size_t>(px / 8)] |= static_cast<char>(0x80 >> (px % 8));
    out += row;
  }
  return out;
}

} // namespace pf::server
