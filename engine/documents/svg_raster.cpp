/*
 * Prepares SVG text for use outside the page and renders it to pixels. Colour and font references
 * of the form var(--name) are replaced from fixed tables, and the root tag gets a size in pixels.
 * svgExport() does both, svgForFile() then also resolves the references it left, and
 * rasterizeSvg() passes its result to librsvg. The text is scanned directly for references and for
 * the root tag, without an XML parser.
 */
#include "documents/svg_raster.hpp"

#include "base/error.hpp"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <librsvg/rsvg.h>
#include <vector>

namespace pf::documents {

// Unquoted family names are valid CSS and survive inside any attribute quoting.
const char* const FONT_STACK = "Inter, Segoe UI, Roboto, Helvetica Neue, Arial, sans-serif";

// Values for the references that svgExport() replaces. A name missing here, such as ink, stays in
// its output as a reference.
const std::map<std::string, std::string> SVGC = {
    {"accent", "#0066FF"},
    {"accent-2", "#00B0FF"},
    {"mark", "#0B2E66"},
    {"ink-2", "#4A5F7A"},
    {"ink-3", "#8CA0B3"},
    {"panel", "#FFFFFF"},
    {"fill", "rgba(0,102,255,.10)"},
    {"grid", "#DDE8F4"},
    {"rule", "#D3E0EE"},
    {"fig", "#0066FF"},
    {"fig-2", "#008CCC"},
    {"accent-ink", "#005DEA"},
    {"accent-d", "#0052CC"},
    {"on-accent", "#FFFFFF"},
    {"mark-soft", "#DDEBFF"},
    {"sunk", "#DCE8F5"},
    {"panel-2", "#F3F8FD"},
    {"bad", "#C62828"},
    {"good", "#117655"},
    {"f-ui", FONT_STACK},
    {"f-cn", FONT_STACK},
    {"f-num", FONT_STACK},
};

namespace {

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
}

// Token references as they appear: var(--name) or var(--name, fallback), up to the closing parenthesis.
struct TokenRef {
  // end is npos when the closing parenthesis is missing, and callers must test for that before
  // using it.
  size_t at, end; // the whole reference
  std::string name;
  std::optional<std::string> fallback;
};

// Finds the next reference at or after the given position. In "var(--x, rgb(1,2,3))" the depth
// goes 1, 2, 1, 0, so the end lies behind the second closing parenthesis and the fallback is
// "rgb(1,2,3)".
std::optional<TokenRef> nextTokenRef(const std::string& svg, size_t from) {
  size_t at = svg.find("var(--", from);
  if (at == std::string::npos) return std::nullopt;
  size_t nameStart = at + 6, j = nameStart;
  while (j < svg.size() && isNameChar(svg[j]))
    ++j;
  // The reference ends at its closing parenthesis; a fallback inside may hold parentheses of its own.
  size_t k = j;
  int depth = 1;
  while (k < svg.size() && depth > 0) {
    if (svg[k] == '(') ++depth;
    if (svg[k] == ')') --depth;
    ++k;
  }
  TokenRef r{at, depth == 0 ? k : std::string::npos, svg.substr(nameStart, j - nameStart), std::nullopt};
  if (depth == 0 && j < svg.size() && svg[j] == ',') {
    // k - 1 is the closing parenthesis, so this takes what lies between the comma and it. A
    // fallback of blanks only counts as none.
    std::string f = svg.substr(j + 1, k - 1 - (j + 1));
    size_t a = f.find_first_not_of(' '), b = f.find_last_not_of(' ');
    if (a != std::string::npos) r.fallback = f.substr(a, b - a + 1);
  }
  return r;
}

std::string substituteTokens(const std::string& svg) {
  std::string out;
  out.reserve(svg.size());
  size_t i = 0;
  while (auto ref = nextTokenRef(svg, i)) {
    out.append(svg, i, ref->at - i);
    auto it = SVGC.find(ref->name);
    if (ref->end != std::string::npos && it != SVGC.end()) {
      out += it->second;
      i = ref->end;
    } else {
      // Only the opening "var(--" is copied and the search goes on right behind it, so a known
      // name inside the fallback is still replaced: "var(--ink, var(--panel))" becomes "var(--ink,
      // #FFFFFF)".
      out.append(svg, ref->at, 6);
      i = ref->at + 6;
    }
  }
  out.append(svg, i, std::string::npos);
  return out;
}

struct Attr {
  // Offsets into the string given to rootTag(), so they are of use only with that same string.
  size_t begin, end; // the attribute's text including its value, inside the root tag
  std::string name, value;
};

// The attributes of the root <svg ...> start tag and where that tag ends.
bool rootTag(const std::string& svg, size_t& tagBegin, size_t& tagEnd, std::vector<Attr>& attrs) {
  size_t pos = 0;
  while (true) {
    pos = svg.find("<svg", pos);
    if (pos == std::string::npos) return false;
    // The character after the name must end it, so an element whose name merely begins with svg is
    // passed over.
    char next = pos + 4 < svg.size() ? svg[pos + 4] : '\0';
    if (std::isspace(static_cast<unsigned char>(next)) || next == '>' || next == '/') break;
    pos += 4;
  }
  tagBegin = pos;
  size_t i = pos + 4;
  while (i < svg.size()) {
    while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i])))
      ++i;
    if (i >= svg.size()) return false;
    if (svg[i] == '>' || svg[i] == '/') {
      // Points at the closing ">" or "/", which callers keep, so a self-closing tag stays one.
      tagEnd = i;
      return true;
    }
    size_t b = i;
    while (i < svg.size() && svg[i] != '=' && svg[i] != '>' &&
           !std::isspace(static_cast<unsigned char>(svg[i])))
      ++i;
    std::string name = svg.substr(b, i - b);
    while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i])))
      ++i;
    std::string value;
    if (i < svg.size() && svg[i] == '=') {
      ++i;
      while (i < svg.size() && std::isspace(static_cast<unsigned char>(svg[i])))
        ++i;
      // A value must be quoted. If it is not, or the quote is never closed, the tag counts as
      // unreadable and attrs may already hold earlier attributes.
      if (i >= svg.size() || (svg[i] != '"' && svg[i] != '\'')) return false;
      char q = svg[i];
      size_t e = svg.find(q, i + 1);
      if (e == std::string::npos) return false;
      value = svg.substr(i + 1, e - i - 1);
      i = e + 1;
    }
    attrs.push_back({b, i, name, value});
  }
  return false;
}

// Yields at least 1, also for NaN and infinity: 1200.6 gives "1201" and 0.4 gives "1".
std::string pixelText(double v) {
  double r = std::round(v);
  return std::isfinite(r) && r > 0 ? std::to_string(static_cast<long long>(r)) : "1";
}

} // namespace

// Tokens are replaced first because that shifts the text, and the tag's offsets must fit the final
// string. A text without a readable root tag comes back with its tokens replaced but no size set.
std::string svgExport(const std::string& svg, double pxW, double pxH) {
  std::string s = substituteTokens(svg);
  size_t tagBegin = 0, tagEnd = 0;
  std::vector<Attr> attrs;
  if (!rootTag(s, tagBegin, tagEnd, attrs)) return s;
  // Rebuild the root tag without its own width and height, then give it the pixel size.
  std::string tag = "<svg";
  for (const auto& a : attrs)
    if (a.name != "width" && a.name != "height") tag += " " + s.substr(a.begin, a.end - a.begin);
  tag += " width=\"" + pixelText(pxW) + "\" height=\"" + pixelText(pxH) + "\"";
  return s.substr(0, tagBegin) + tag + s.substr(tagEnd);
}

// The page's light ink: the one colour token the figures use that printed documents have no value for.
const std::map<std::string, std::string> FILE_TOKENS = {{"ink", "#14202E"}};

std::string svgForFile(const std::string& svg, double pxW, double pxH) {
  const std::string printed = svgExport(svg, pxW, pxH);
  std::string out;
  out.reserve(printed.size());
  size_t i = 0;
  while (auto ref = nextTokenRef(printed, i)) {
    // An unclosed reference has no end to continue from, so the rest of the text is copied as it
    // stands.
    if (ref->end == std::string::npos) break;
    out.append(printed, i, ref->at - i);
    auto it = FILE_TOKENS.find(ref->name);
    // Whatever no table knows takes its own fallback, else the text colour every renderer has.
    out += it != FILE_TOKENS.end() ? it->second : ref->fallback.value_or("currentColor");
    i = ref->end;
  }
  out.append(printed, i, std::string::npos);
  return out;
}

// Reads the four numbers of the root tag's viewBox, and gives nothing when one is missing or not
// finite, or when the width or height is not positive.
std::optional<ViewBox> svgViewBox(const std::string& svg) {
  size_t tagBegin = 0, tagEnd = 0;
  std::vector<Attr> attrs;
  if (!rootTag(svg, tagBegin, tagEnd, attrs)) return std::nullopt;
  for (const auto& a : attrs) {
    if (a.name != "viewBox") continue;
    std::string v = a.value;
    // strtod skips blanks but not commas, so "0,0,210,297" is first turned into "0 0 210 297".
    for (char& c : v)
      if (c == ',') c = ' ';
    double n[4];
    const char* p = v.c_str();
    for (double& x : n) {
      char* end = nullptr;
      x = std::strtod(p, &end);
      // An unmoved end pointer means no number was found. Text after the fourth number is ignored.
      if (end == p) return std::nullopt;
      p = end;
    }
    for (double x : n)
      if (!std::isfinite(x)) return std::nullopt;
    if (n[2] <= 0 || n[3] <= 0) return std::nullopt;
    return ViewBox{n[0], n[1], n[2], n[3]};
  }
  return std::nullopt;
}

SurfacePtr rasterizeSvg(const std::string& svg, int pxW, int pxH) {
  if (pxW <= 0 || pxH <= 0) throw UserError("Failed to rasterize drawing");
  std::string text = svgExport(svg, pxW, pxH);
  GError* error = nullptr;
  std::unique_ptr<RsvgHandle, GObjectFree> handle(
      rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(text.data()), text.size(), &error));
  // The error object belongs to the caller and is freed here, while the missing handle is what
  // decides the failure.
  if (error) g_error_free(error);
  if (!handle) throw UserError("Failed to rasterize drawing");
  // A new ARGB32 surface is fully transparent, so areas the drawing leaves empty let the
  // background show when it is painted onto a page.
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pxW, pxH));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    throw UserError("Failed to rasterize drawing");
  CairoPtr cr(cairo_create(surface.get()));
  RsvgRectangle viewport{0, 0, static_cast<double>(pxW), static_cast<double>(pxH)};
  // GLib expects a null error on entry, and the earlier one may have been freed.
  error = nullptr;
  gboolean ok = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error);
  if (error) g_error_free(error);
  if (!ok || cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) throw UserError("Failed to rasterize drawing");
  // The context is released before the flush, so the caller receives a surface with all its
  // drawing in memory.
  cr.reset();
  cairo_surface_flush(surface.get());
  return surface;
}

} // namespace pf::documents
