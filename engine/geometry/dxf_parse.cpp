/*
 * Turns DXF text into a DxfDocument in a single pass over its lines, and maps layer names to
 * purposes in a separate step. parseDxfR12 reads code/value pairs; a code 0 hands the finished
 * Record to Walker, which checks structure and builds entities, and starts the next one. UnitScan
 * watches the same pairs for the unit. A Walker error is held back, so malformed pairs and unit
 * problems are reported before it. Results are moved out, and inches scaled, once these checks
 * pass. Values are views into the text, which must stay in place until the end.
 */
#include "base/error.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/dxf_unicode.hpp"
#include "geometry/primitives.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>

namespace pf::geo {

namespace {

// Length of the white-space character that starts at p (0 when there is none). White space is what a
// JavaScript trim removes, so values written by any CAD program are compared the same way.
std::size_t spaceAtFront(const char* p, const char* e) {
  const auto c = static_cast<unsigned char>(*p);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c < 0x80) return 0;
  const std::size_t n = static_cast<std::size_t>(e - p);
  const auto b = [&](std::size_t i) { return i < n ? static_cast<unsigned char>(p[i]) : 0u; };
  if (c == 0xC2 && b(1) == 0xA0) return 2;                 // U+00A0
  if (c == 0xE1 && b(1) == 0x9A && b(2) == 0x80) return 3; // U+1680
  // The lower bound at the end matters: without it the 0 that b(2) gives for a missing byte would
  // pass the <= 0x8A test.
  if (c == 0xE2 && b(1) == 0x80 && (b(2) <= 0x8A || b(2) == 0xA8 || b(2) == 0xA9 || b(2) == 0xAF) &&
      b(2) >= 0x80)
    return 3;                                              // U+2000-200A, 2028/9, 202F
  if (c == 0xE2 && b(1) == 0x81 && b(2) == 0x9F) return 3; // U+205F
  if (c == 0xE3 && b(1) == 0x80 && b(2) == 0x80) return 3; // U+3000
  if (c == 0xEF && b(1) == 0xBB && b(2) == 0xBF) return 3; // U+FEFF
  return 0;
}

// Length of the white-space character that ends just before e.
std::size_t spaceAtBack(const char* b, const char* e) {
  const auto c = static_cast<unsigned char>(e[-1]);
  if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
  if (c < 0x80) return 0;
  // UTF-8 cannot be decoded backwards from its last byte alone, so each possible length is tried
  // from its start. Requiring the exact length ensures the character found really ends at e: for
  // E2 80 89, two bytes back is 80, which starts nothing, and three bytes back matches.
  for (std::size_t len : {2u, 3u}) {
    if (static_cast<std::size_t>(e - b) >= len && spaceAtFront(e - len, e) == len) return len;
  }
  return 0;
}

// The result is a view into v, not a copy; text that is all white space gives an empty view.
std::string_view trim(std::string_view v) {
  const char* b = v.data();
  const char* e = b + v.size();
  while (b < e) {
    const std::size_t n = spaceAtFront(b, e);
    if (n == 0) break;
    b += n;
  }
  while (e > b) {
    const std::size_t n = spaceAtBack(b, e);
    if (n == 0) break;
    e -= n;
  }
  return {b, static_cast<std::size_t>(e - b)};
}

// Accepts a value only if the whole of it is one finite number: "12abc" stops early, "1e999" is
// out of range and "inf" parses but is not finite, so all three fail. On failure out may already
// have been written, so callers must not use it.
bool parseNumber(std::string_view v, double& out) {
  if (v.empty()) return false;
  // from_chars does not accept a leading plus, so one is removed here; the second test keeps "+-5"
  // from passing as -5.
  if (v.front() == '+') {
    v.remove_prefix(1);
    if (v.empty() || v.front() == '-' || v.front() == '+') return false;
  }
  const auto res = std::from_chars(v.data(), v.data() + v.size(), out);
  return res.ec == std::errc() && res.ptr == v.data() + v.size() && std::isfinite(out);
}

// Changes ASCII letters only, independent of locale; bytes of multi-byte characters stay as they
// are.
std::string upper(std::string_view v) {
  std::string s(v);
  for (auto& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// Flags of a polyline: only the listed bits may be set (a value is truncated to an integer first).
bool onlyFlags(double f, long long allowed) {
  // The range is checked before the cast because converting a double that does not fit the integer
  // type is undefined. With allowed = 129, the values 0, 1, 128 and 129 pass and 8 fails; -0.5
  // passes because it truncates to 0.
  if (!(f > -1 && f < 2147483648.0)) return false;
  const auto v = static_cast<long long>(f);
  return (v & ~allowed) == 0;
}

struct Pair {
  int code;
  // Points into the text buffer of parseDxfR12, so a Pair must not outlive that call.
  std::string_view value;
};

// One DXF record: the value of its code 0 and the pairs that follow, in file order. The pairs stay
// empty when Walker said it does not need them.
struct Record {
  std::string type;
  std::vector<Pair> pairs;

  // The first match wins when a code repeats. Records that repeat codes on purpose, such as
  // LWPOLYLINE vertices, have to walk the pairs themselves.
  const Pair* find(int code) const {
    for (const auto& p : pairs)
      if (p.code == code) return &p;
    return nullptr;
  }

  [[noreturn]] void badNumber(int code) const {
    throw UserError(type + " invalid coordinate (group code " + std::to_string(code) + ")");
  }

  // For a required value: absent and malformed both throw.
  double num(int code) const {
    const Pair* p = find(code);
    double v = 0;
    if (!p || !parseNumber(p->value, v)) badNumber(code);
    return v;
  }

  // The default stands in for an absent code only; a value that is present but malformed still
  // throws instead of quietly becoming the default.
  double num(int code, double def) const {
    const Pair* p = find(code);
    if (!p) return def;
    double v = 0;
    if (!parseNumber(p->value, v)) badNumber(code);
    return v;
  }

  std::string_view str(int code, std::string_view def) const {
    const Pair* p = find(code);
    return p ? p->value : def;
  }
};

// Which CAD entities this reader turns into geometry, which it reports, and the structural records.
enum class Kind {
  Section,
  EndSec,
  Eof,
  Seqend,
  Vertex,
  Polyline,
  LwPolyline,
  Line,
  Arc,
  Circle,
  Text,
  NonCutting,
  Other
};

// Compares exactly, so the name must already be upper case. Other is harmless in sections such as
// TABLES, but makes Walker refuse the file inside ENTITIES.
Kind kindOf(const std::string& t) {
  static const std::pair<std::string_view, Kind> KINDS[] = {{"LINE", Kind::Line},
                                                            {"ARC", Kind::Arc},
                                                            {"CIRCLE", Kind::Circle},
                                                            {"LWPOLYLINE", Kind::LwPolyline},
                                                            {"VERTEX", Kind::Vertex},
                                                            {"POLYLINE", Kind::Polyline},
                                                            {"SEQEND", Kind::Seqend},
                                                            {"SECTION", Kind::Section},
                                                            {"ENDSEC", Kind::EndSec},
                                                            {"EOF", Kind::Eof},
                                                            {"TEXT", Kind::Text},
                                                            {"MTEXT", Kind::NonCutting},
                                                            {"DIMENSION", Kind::NonCutting},
                                                            {"POINT", Kind::NonCutting}};
  for (const auto& [name, kind] : KINDS)
    if (t == name) return kind;
  return Kind::Other;
}

// The record walk: structure checks and the mapping of ENTITIES records to entities and annotations.
class Walker {
public:
  std::vector<Entity> entities;
  std::vector<Annotation> annotations;
  std::vector<std::string> warnings;
  bool sectionOpen = false;
  bool eof = false;
  bool sawEntities = false;
  bool polyOpen = false;
  // Counts finished cutting shapes. Texts and other non-cutting records do not count, so a drawing
  // made only of those is refused.
  std::size_t geometry = 0;

  // Whether a record of this kind, opening now, needs its values kept.
  bool needsValues(Kind k) const { return k == Kind::Section || (sectionOpen && inEntities_ && !eof); }

  void process(const Record& r, Kind k) {
    if (eof) throw UserError("DXF has content after EOF");
    if (k == Kind::Section) {
      if (sectionOpen) throw UserError("DXF SECTION not terminated");
      const std::string_view name = r.str(2, "");
      if (name.empty()) throw UserError("DXF SECTION is missing a name");
      sectionOpen = true;
      // Other sections only have their structure checked; their records are never turned into
      // entities.
      inEntities_ = name == "ENTITIES";
      sawEntities = sawEntities || inEntities_;
      return;
    }
    if (k == Kind::EndSec || k == Kind::Eof) {
      if (polyOpen) throw UserError("POLYLINE is missing SEQEND");
      // One test for two rules: ENDSEC needs an open section, EOF needs none open.
      if ((k == Kind::EndSec) != sectionOpen) throw UserError("Invalid DXF SECTION/EOF structure");
      if (k == Kind::Eof) {
        eof = true;
      } else {
        sectionOpen = false;
        inEntities_ = false;
      }
      return;
    }
    if (!sectionOpen) throw UserError("DXF entity is outside a SECTION");
    if (inEntities_) entity(r, k);
  }

private:
  bool inEntities_ = false;
  // The POLYLINE under construction. It spans several records: POLYLINE sets it up, each VERTEX
  // adds to it and SEQEND moves it into entities. Meaningful only while polyOpen is true.
  Entity poly_;

  // Elevation must be 0 and the extrusion direction (0, 0, 1); absent codes take exactly these
  // values, so plain 2D records pass without them.
  static void planeTest(const Record& r) {
    if (r.num(30, 0) != 0 || r.num(230, 1) != 1 || r.num(210, 0) != 0 || r.num(220, 0) != 0)
      throw UserError("Nesting supports only the default XY plane");
  }

  void entity(const Record& r, Kind k) {
    // SEQEND and VERTEX come before the polyOpen check below because they are the only entity
    // records allowed while a polyline is open.
    if (k == Kind::Seqend) {
      if (!polyOpen) throw UserError("Orphaned SEQEND");
      if (poly_.points.size() < 2) throw UserError("A polyline needs at least two vertices");
      entities.push_back(std::move(poly_));
      // Reset after the move, which leaves poly_ in an unspecified state.
      poly_ = Entity{};
      polyOpen = false;
      ++geometry;
      return;
    }
    if (k == Kind::Vertex) {
      if (!polyOpen) throw UserError("Orphaned VERTEX");
      planeTest(r);
      const double x = r.num(10), y = r.num(20);
      const double b = r.num(42, 0);
      poly_.points.push_back(point(x, y));
      // One bulge per point, 0 for a straight segment, so both lists keep the same length and
      // index.
      poly_.bulges.push_back(b);
      return;
    }
    if (polyOpen) throw UserError("POLYLINE is missing SEQEND");
    const std::string layer = decodeDxfUnicodeEscapes(r.str(8, "0"));
    planeTest(r);
    switch (k) {
    case Kind::Polyline: {
      // Bit 1 closes the polyline; bit 128 only asks for continuous linetype generation and is as
      // common on ordinary 2D polylines as on LWPOLYLINEs. Every other bit means 3D, mesh or fitted curves.
      const double flags = r.num(70, 0);
      if (!onlyFlags(flags, 1 | 128)) throw UserError("Only 2D line/arc polylines are supported");
      poly_ = Entity{};
      poly_.type = EntityType::Polyline;
      poly_.layer = std::string(layer);
      // The cast is in range because onlyFlags has already bounded the value. 129 & 1 gives 1, a
      // closed polyline.
      poly_.closed = (static_cast<long long>(flags) & 1) != 0;
      polyOpen = true;
      return;
    }
    case Kind::LwPolyline:
      lwPolyline(r, layer);
      return;
    case Kind::Line: {
      // planeTest looked at code 30 only, the Z of the start point; 31 is the Z of the end point.
      if (r.num(31, 0) != 0) throw UserError("Nesting supports only planar XY geometry");
      const double x0 = r.num(10), y0 = r.num(20), x1 = r.num(11), y1 = r.num(21);
      Entity e;
      e.type = EntityType::Line;
      e.layer = std::string(layer);
      e.points = {point(x0, y0), point(x1, y1)};
      entities.push_back(std::move(e));
      ++geometry;
      return;
    }
    case Kind::Arc:
    case Kind::Circle: {
      const double cx = r.num(10), cy = r.num(20), rad = r.num(40);
      if (rad <= 0) throw UserError("Circle radius must be greater than zero");
      Entity e;
      e.type = k == Kind::Arc ? EntityType::Arc : EntityType::Circle;
      e.layer = std::string(layer);
      // The centre is kept twice, in points and in x/y, so any later change of coordinates has to
      // update both, as the inch scaling does.
      e.points = {point(cx, cy)};
      e.x = cx;
      e.y = cy;
      e.r = rad;
      if (k == Kind::Arc) {
        // An arc without both angles is refused; a circle never reads them.
        e.a0 = r.num(50);
        e.a1 = r.num(51);
      }
      entities.push_back(std::move(e));
      ++geometry;
      return;
    }
    case Kind::Text:
      warnings.push_back("Non-cutting entity " + r.type + " was not added to the cutting path");
      text(r);
      return;
    case Kind::NonCutting:
      warnings.push_back("Non-cutting entity " + r.type + " was not added to the cutting path");
      return;
    // Refusing the whole file keeps a shape from silently disappearing from the drawing.
    default:
      throw UserError("Unsupported DXF entity: " + r.type);
    }
  }

  // Reads vertices from the order of the pairs: each code 10 starts a new one, and the 20 and 42
  // after it belong to it. For example 10=0, 20=0, 42=1, 10=5, 20=0 gives the points (0,0) and
  // (5,0) with bulges 1 and 0.
  void lwPolyline(const Record& r, std::string_view layer) {
    if (!onlyFlags(r.num(70, 0), 1 | 128)) throw UserError("Only 2D line/arc polylines are supported");
    Entity e;
    e.type = EntityType::Polyline;
    e.layer = std::string(layer);
    e.closed = (static_cast<long long>(r.num(70, 0)) & 1) != 0;
    struct Building {
      double x = 0, y = 0, bulge = 0;
      bool hasX = false, hasY = false;
    } cur;
    // Stores the vertex collected so far, if it has both coordinates. It runs at every code 10 for
    // the previous vertex; at the first one nothing has been collected yet, so nothing is stored.
    const auto complete = [&] {
      if (cur.hasX && cur.hasY) {
        e.points.push_back(point(cur.x, cur.y));
        e.bulges.push_back(cur.bulge);
      }
    };
    for (const auto& p : r.pairs) {
      if (p.code != 10 && p.code != 20 && p.code != 42 && p.code != 38) continue;
      double v = 0;
      if (!parseNumber(p.value, v))
        throw UserError("Invalid LWPOLYLINE coordinate (group code " + std::to_string(p.code) + ")");
      switch (p.code) {
      case 10:
        complete();
        cur = Building{};
        cur.x = v;
        cur.hasX = true;
        break;
      case 20:
        cur.y = v;
        cur.hasY = true;
        break;
      case 42:
        cur.bulge = v;
        break;
      default: // 38, the elevation
        if (v != 0) throw UserError("Nesting supports only planar polylines with Z=0");
      }
    }
    // No code 10 follows the last vertex, so it has to be stored here.
    complete();
    if (e.points.size() < 2) throw UserError("A polyline needs at least two vertices");
    // The count is optional, but when given it must match, which also exposes a vertex that was
    // left out for want of a coordinate.
    if (r.find(90) && r.num(90) != static_cast<double>(e.points.size()))
      throw UserError("LWPOLYLINE vertex count does not match the declared count");
    entities.push_back(std::move(e));
    ++geometry;
  }

  void text(const Record& r) {
    const double h = r.num(72, 0), v = r.num(73, 0);
    const double height = r.num(40, 2.5);
    if (height <= 0) throw UserError("Text height must be greater than zero");
    Annotation a;
    Point at;
    // Justified text is placed by its alignment point 11/21; a coordinate missing there falls back
    // to its counterpart in 10/20. Unjustified text uses 10/20 alone.
    if (h != 0 || v != 0) {
      const double dx = r.num(10, 0), dy = r.num(20, 0);
      at = point(r.num(11, dx), r.num(21, dy));
    } else {
      at = point(r.num(10, 0), r.num(20, 0));
    }
    a.x = at.x;
    a.y = at.y;
    a.height = height;
    a.text = decodeDxfUnicodeEscapes(r.str(1, ""));
    a.angle = r.num(50, 0);
    // Only the horizontal value h picks the anchor; v matters just for the choice of point above.
    a.anchor = h == 2 ? "end" : h == 1 ? "middle" : "start";
    annotations.push_back(std::move(a));
  }
};

// Finds $INSUNITS in the first HEADER section while the pairs stream past.
struct UnitScan {
  bool inSectionRecord = false;
  bool sawName = false;
  bool headerFound = false;
  bool inHeader = false;
  bool declared = false;
  bool scanning = false;
  std::optional<std::string_view> value70;

  // Runs at every code 0. Header variables belong to the SECTION record itself, so the next
  // record, normally ENDSEC, ends the header.
  void recordStarts(bool isSection) {
    inSectionRecord = isSection;
    sawName = false;
    inHeader = false;
    scanning = false;
  }

  void pair(int code, std::string_view value) {
    // Only the first code 2 after SECTION is the section name; later ones are ordinary values.
    if (inSectionRecord && code == 2 && !sawName) {
      sawName = true;
      if (!headerFound && value == "HEADER") {
        headerFound = true;
        inHeader = true;
        return;
      }
    }
    if (!inHeader) return;
    if (code == 9) {
      // The next variable name ends the search, so a 70 belonging to another variable is never
      // taken. In that case declared stays true without a value, which parseDxfR12 reports as
      // invalid.
      scanning = false;
      if (!declared && value == "$INSUNITS") {
        declared = true;
        scanning = true;
      }
    } else if (code == 70 && scanning) {
      value70 = value;
      scanning = false;
    }
  }
};

// True when a CR is not directly followed by LF, as in "0\r\r\n". Plain CRLF text returns false
// and is parsed without a copy, since nextLine drops that one CR.
bool hasLoneCarriageReturn(std::string_view t) {
  const char* p = t.data();
  const char* e = p + t.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\r', static_cast<std::size_t>(e - p)))) != nullptr) {
    if (p + 1 == e || p[1] != '\n') return true;
    p += 2;
  }
  return false;
}

} // namespace

DxfDocument parseDxfR12(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  // Declared at function level because text may become a view into it and the record values point
  // there until the parse ends.
  std::string withoutCr;
  if (hasLoneCarriageReturn(text)) {
    withoutCr = std::string(text);
    std::erase(withoutCr, '\r');
    text = withoutCr;
  }
  {
    // Trailing blank lines would upset the pairing: "0\nEOF\n" counts as three lines, but as two
    // once its end is trimmed.
    const char* b = text.data();
    const char* e = b + text.size();
    while (e > b) {
      const std::size_t n = spaceAtBack(b, e);
      if (n == 0) break;
      e -= n;
    }
    text = std::string_view(b, static_cast<std::size_t>(e - b));
  }
  const std::size_t lineCount = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  if (lineCount % 2 != 0) throw UserError("DXF group codes and values are not paired");

  const char* p = text.data();
  const char* const end = p + text.size();
  std::size_t lineNo = 0;
  const auto nextLine = [&]() -> std::string_view {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = nl ? nl : end;
    std::string_view line(p, static_cast<std::size_t>(lineEnd - p));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    p = nl ? nl + 1 : end;
    ++lineNo;
    return line;
  };

  Walker walker;
  UnitScan units;
  std::optional<std::string> walkError;
  Record rec;
  Kind recKind = Kind::Other;
  bool haveRecord = false;
  bool keepValues = false;
  // Keeps the first Walker error and ignores later records, while the loop goes on checking the
  // pairs and looking for the unit.
  const auto finishRecord = [&] {
    if (!haveRecord || walkError) return;
    try {
      walker.process(rec, recKind);
    } catch (const UserError& e) {
      walkError = e.what();
    }
  };

  for (std::size_t pairNo = 0; pairNo < lineCount / 2; ++pairNo) {
    const std::string_view codeLine = trim(nextLine());
    // Taken between the two reads, so that an error names the line of the group code and not that
    // of its value.
    const std::size_t codeLineNo = lineNo;
    const std::string_view value = trim(nextLine());
    if (codeLine.empty()) throw UserError("Invalid DXF group code: line " + std::to_string(codeLineNo));
    long long code = 0;
    for (char c : codeLine) {
      if (c < '0' || c > '9') throw UserError("Invalid DXF group code: line " + std::to_string(codeLineNo));
      // No group code is anywhere near this; larger ones only need to stay distinct from the real ones.
      code = std::min<long long>(code * 10 + (c - '0'), 1'000'000'000);
    }
    const int icode = static_cast<int>(code);
    if (icode == 0) {
      // The old record must be processed before rec is overwritten and before needsValues is asked
      // about the new one.
      finishRecord();
      rec.type = upper(value);
      rec.pairs.clear();
      recKind = kindOf(rec.type);
      haveRecord = true;
      keepValues = !walkError && walker.needsValues(recKind);
      units.recordStarts(recKind == Kind::Section);
      continue;
    }
    // Pairs before the first code 0 have to be well formed but are otherwise ignored.
    if (!haveRecord) continue;
    units.pair(icode, value);
    if (keepValues) rec.pairs.push_back(Pair{icode, value});
  }
  // No code 0 follows the last record, normally EOF, so it is closed here.
  finishRecord();

  DxfDocument doc;
  double scale = 1;
  if (!units.declared) {
    doc.warnings.push_back(
        "DXF does not declare mm units; imported as 1 unit = 1 mm, verify against a known dimension");
  } else {
    // Whole numbers in any notation pass, so 4.0 counts as 4 while 4.5 is refused.
    double u = 0;
    if (!units.value70 || !parseNumber(*units.value70, u) || u != std::trunc(u))
      throw UserError("Invalid DXF unit declaration");
    if (u == 0) {
      doc.declaredUnits = "unspecified";
      doc.warnings.push_back(
          "DXF units are unspecified; imported as 1 unit = 1 mm, verify against a known dimension");
    } else if (u == 1) {
      doc.unitsDeclared = true;
      doc.declaredUnits = "inch";
      scale = 25.4;
      doc.warnings.push_back("Inch DXF detected ($INSUNITS=1); converted automatically at 1 in = 25.4 mm");
    } else if (u == 4) {
      doc.unitsDeclared = true;
      doc.declaredUnits = "mm";
    } else {
      throw UserError("Only mm or inch DXF accepted; export in actual mm or inches first");
    }
  }
  if (walkError) throw UserError(*walkError);
  if (walker.polyOpen) throw UserError("POLYLINE is missing SEQEND");
  if (walker.sectionOpen || !walker.eof)
    throw UserError("DXF is missing ENDSEC or EOF; the file may be incomplete");
  if (!walker.sawEntities || walker.geometry == 0) throw UserError("DXF has no geometry entities to nest");

  doc.entities = std::move(walker.entities);
  doc.annotations = std::move(walker.annotations);
  doc.warnings.insert(doc.warnings.end(), walker.warnings.begin(), walker.warnings.end());
  // Lengths only: bulges and angles do not depend on the unit and stay as read. A point at x = 2
  // in moves to 50.8 mm.
  if (scale != 1) {
    for (auto& e : doc.entities) {
      for (auto& pt : e.points)
        pt = point(pt.x * scale, pt.y * scale);
      e.x *= scale;
      e.y *= scale;
      e.r *= scale;
    }
    for (auto& a : doc.annotations) {
      const Point at = point(a.x * scale, a.y * scale);
      a.x = at.x;
      a.y = at.y;
      a.height *= scale;
    }
  }
  return doc;
}

// Works on copies and leaves doc as it was. Layers are matched by exact name; only layers that
// hold entities need an assignment, and surplus mapping entries have no effect. Annotations are
// carried over whatever their layer.
DxfDocument mapDxfLayers(const DxfDocument& doc, const Json& mapping) {
  if (!mapping.is_object()) throw UserError("Please confirm the DXF layer assignments");
  static const std::string_view PURPOSES[] = {"CUT", "BEND", "CENTER", "MARK", "IGNORE"};
  DxfDocument out;
  out.unit = doc.unit;
  out.scale = doc.scale;
  out.unitsDeclared = doc.unitsDeclared;
  out.declaredUnits = doc.declaredUnits;
  out.annotations = doc.annotations;
  out.warnings = doc.warnings;
  bool anyCut = false;
  for (const auto& e : doc.entities) {
    const auto it = mapping.find(e.layer);
    // A missing or non-string assignment becomes "", which is not a listed purpose, so both end in
    // the same error.
    const std::string purpose = it != mapping.end() && it->is_string() ? it->get<std::string>() : "";
    if (std::find(std::begin(PURPOSES), std::end(PURPOSES), purpose) == std::end(PURPOSES))
      throw UserError("Please assign a layer purpose: " + e.layer);
    if (purpose == "IGNORE") continue;
    Entity n = e;
    n.layer = purpose;
    anyCut = anyCut || purpose == "CUT";
    out.entities.push_back(std::move(n));
  }
  if (!anyCut) throw UserError("Assign at least one CUT layer that contains geometry");
  return out;
}

} // namespace pf::geo
