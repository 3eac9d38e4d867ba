/*
 * Checks that DXF text becomes geometry in millimetres, or is refused with an exact message. Small
 * helpers glue group-code lines into sections and whole files, which go to parseDxfR12 as text;
 * decodeDxfBytes is tested separately on raw bytes, and mapDxfLayers on a parsed document. Most
 * tests run a table of cases through one loop, so a new case is normally a new row. Refusals are
 * compared through messageOf, which makes the wording of each message, and which of two errors
 * wins, part of the tested behaviour.
 */
#include "geo_test_support.hpp"
#include "geometry/dxf_profile.hpp"
#include "geometry/dxf_reader.hpp"
#include "geometry/primitives.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

using namespace pf::geo;
using pf::geo::test::messageOf;

namespace {

// Joins group-code lines with "\n".
std::string lines(std::initializer_list<std::string> ls) {
  std::string out;
  // The newline also ends the last item, so fragments joined with + continue on a fresh line. Pass
  // an even number of items to keep codes and values paired; the cases about pairing write their
  // text by hand instead.
  for (const auto& l : ls)
    out += l + "\n";
  return out;
}

std::string header(const std::string& insunits) {
  return lines({"0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009", "9", "$INSUNITS", "70",
                insunits, "0", "ENDSEC"});
}

// Wraps the body in an ENTITIES section and closes the file too. Anything a caller appends to the
// result therefore lies after EOF, which the "content after EOF" case relies on.
std::string entities(const std::string& body) {
  return lines({"0", "SECTION", "2", "ENTITIES"}) + body + lines({"0", "ENDSEC", "0", "EOF"});
}

// Runs from (0, 0) to (1, 2) on layer CUT. The two end coordinates differ, so swapping x and y
// would show, and in an inch file they become 25.4 and 50.8.
const std::string LINE = lines({"0", "LINE", "8", "CUT", "10", "0", "20", "0", "11", "1", "21", "2"});

// Declares $INSUNITS 4, which is millimetres, so that the cases built on it cannot fail on the
// unit and reach the entity checks.
std::string mm(const std::string& body) {
  return header("4") + entities(body);
}

} // namespace

// Pins both the wording and the precedence of the reader's errors. Several rows hold two faults to
// fix which one is reported: a POLYLINE with flag 16 and no SEQEND gets the 2D message, and flag 8
// with no vertices gets it as well, not the vertex count message. Keep such rows when reordering
// checks in the parser.
TEST(ParseDxf, RefusesMalformedFilesWithTheirMessage) {
  // Some rows turn on a small detail. In the $INSUNITS row followed by $X, the 70 belongs to $X,
  // so the unit has no value. An LWPOLYLINE declaring 4 vertices in code 90 but giving 3 is
  // refused, and one whose second vertex lacks y is left with a single vertex, hence "at least two
  // vertices". An empty radius is an invalid coordinate, not zero. The lower-case "spline" comes
  // back as SPLINE, and a TEXT of height 0 stops the import even though a good LINE follows.
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"0\nSECTION\n2", "DXF group codes and values are not paired"},
      {"", "DXF group codes and values are not paired"},
      {lines({"0", "SECTION", "-1", "x"}), "Invalid DXF group code: line 3"},
      {lines({"0", "SECTION", "1a", "x"}), "Invalid DXF group code: line 3"},
      {lines({"0", "SECTION", "  ", "x"}), "Invalid DXF group code: line 3"},
      // The group code error comes before the unit and structure checks, wherever it is.
      {header("2") + lines({"0", "EOF", "x", "y"}), "Invalid DXF group code: line 17"},
      {header("2") + entities(LINE), "Only mm or inch DXF accepted; export in actual mm or inches first"},
      {header("x") + entities(LINE), "Invalid DXF unit declaration"},
      {lines({"0", "SECTION", "2", "HEADER", "9", "$INSUNITS", "9", "$X", "70", "4", "0", "ENDSEC"}) +
           entities(LINE),
       "Invalid DXF unit declaration"},
      // The unit error wins over a structure error that comes earlier in the file.
      {lines({"0", "LINE"}) + header("5") + entities(LINE),
       "Only mm or inch DXF accepted; export in actual mm or inches first"},
      {mm(LINE) + lines({"0", "LINE"}), "DXF has content after EOF"},
      {lines({"0", "SECTION", "2", "ENTITIES", "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC", "0", "EOF"}),
       "DXF SECTION not terminated"},
      {lines({"0", "SECTION", "0", "ENDSEC", "0", "EOF"}), "DXF SECTION is missing a name"},
      {lines({"0", "ENDSEC", "0", "EOF"}), "Invalid DXF SECTION/EOF structure"},
      {lines({"0", "SECTION", "2", "ENTITIES", "0", "EOF"}), "Invalid DXF SECTION/EOF structure"},
      {LINE + lines({"0", "EOF"}), "DXF entity is outside a SECTION"},
      {mm(lines({"0", "VERTEX", "10", "0", "20", "0"})), "Orphaned VERTEX"},
      {mm(lines({"0", "SEQEND"})), "Orphaned SEQEND"},
      {mm(lines({"0", "POLYLINE", "8", "CUT"})), "POLYLINE is missing SEQEND"},
      {mm(lines({"0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0", "0", "LINE"})),
       "POLYLINE is missing SEQEND"},
      {mm(lines({"0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0", "0", "SEQEND"})),
       "A polyline needs at least two vertices"},
      {mm(lines({"0", "POLYLINE", "70", "8", "0", "SEQEND"})), "Only 2D line/arc polylines are supported"},
      {mm(lines({"0", "POLYLINE", "70", "16"})), "Only 2D line/arc polylines are supported"},
      {mm(lines({"0", "POLYLINE", "0", "VERTEX", "10", "0", "20", "0", "30", "1"})),
       "Nesting supports only the default XY plane"},
      {mm(lines({"0", "CIRCLE", "10", "0", "20", "0", "40", "1", "230", "-1"})),
       "Nesting supports only the default XY plane"},
      {mm(lines({"0", "LINE", "10", "0", "20", "0", "11", "1", "21", "1", "31", "2"})),
       "Nesting supports only planar XY geometry"},
      {mm(lines({"0", "LINE", "10", "0", "20", "0", "11", "1"})), "LINE invalid coordinate (group code 21)"},
      {mm(lines({"0", "LINE", "10", "abc", "20", "0", "11", "1", "21", "1"})),
       "LINE invalid coordinate (group code 10)"},
      {mm(lines({"0", "LINE", "10", "1e999", "20", "0", "11", "1", "21", "1"})),
       "LINE invalid coordinate (group code 10)"},
      {mm(lines({"0", "LINE", "10", "nan", "20", "0", "11", "1", "21", "1"})),
       "LINE invalid coordinate (group code 10)"},
      {mm(lines({"0", "LINE", "10", "20000000", "20", "0", "11", "1", "21", "1"})),
       "Geometry coordinates out of valid range"},
      {mm(lines({"0", "ARC", "10", "0", "20", "0", "40", "0", "50", "0", "51", "90"})),
       "Circle radius must be greater than zero"},
      {mm(lines({"0", "ARC", "10", "0", "20", "0", "40", "1", "50", "0"})),
       "ARC invalid coordinate (group code 51)"},
      {mm(lines({"0", "CIRCLE", "10", "0", "20", "0", "40", ""})),
       "CIRCLE invalid coordinate (group code 40)"},
      {mm(lines({"0", "LWPOLYLINE", "70", "2", "10", "0", "20", "0", "10", "1", "20", "1"})),
       "Only 2D line/arc polylines are supported"},
      {mm(lines(
           {"0", "LWPOLYLINE", "90", "4", "10", "0", "20", "0", "10", "1", "20", "0", "10", "1", "20", "1"})),
       "LWPOLYLINE vertex count does not match the declared count"},
      {mm(lines({"0", "LWPOLYLINE", "10", "0", "20", "0", "10", "1"})),
       "A polyline needs at least two vertices"},
      {mm(lines({"0", "LWPOLYLINE", "38", "5", "10", "0", "20", "0", "10", "1", "20", "0"})),
       "Nesting supports only planar polylines with Z=0"},
      {mm(lines({"0", "LWPOLYLINE", "10", "0", "20", "x", "10", "1", "20", "0"})),
       "Invalid LWPOLYLINE coordinate (group code 20)"},
      {mm(lines({"0", "TEXT", "10", "0", "20", "0", "40", "0", "1", "A"}) + LINE),
       "Text height must be greater than zero"},
      {mm(lines({"0", "INSERT", "2", "BLOCK1"})), "Unsupported DXF entity: INSERT"},
      {mm(lines({"0", "spline"})), "Unsupported DXF entity: SPLINE"},
      {mm(lines({"0", "TEXT", "1", "A", "0", "DIMENSION"})), "DXF has no geometry entities to nest"},
      {header("4") + lines({"0", "EOF"}), "DXF has no geometry entities to nest"},
      {header("4") + lines({"0", "SECTION", "2", "ENTITIES"}) + LINE,
       "DXF is missing ENDSEC or EOF; the file may be incomplete"},
      {header("4") + lines({"0", "SECTION", "2", "ENTITIES"}) + LINE + lines({"0", "ENDSEC"}),
       "DXF is missing ENDSEC or EOF; the file may be incomplete"},
  };
  // A case that parses without an error yields "(no error)" from messageOf and so fails the
  // comparison. The DXF text is printed because the rows have no names.
  for (const auto& c : cases)
    EXPECT_EQ(messageOf([&] { parseDxfR12(c.text); }), c.message) << c.text;
}

// Separates three situations: no unit in the file, unit 0 (unspecified) and a known unit. The
// first two import 1:1 with different warnings and leave unitsDeclared false; millimetres pass
// silently, and inches are converted with a notice.
TEST(ParseDxf, UnitsAndTheirWarnings) {
  const std::string none =
      "DXF does not declare mm units; imported as 1 unit = 1 mm, verify against a known dimension";
  const std::string unspecified =
      "DXF units are unspecified; imported as 1 unit = 1 mm, verify against a known dimension";
  const std::string inch = "Inch DXF detected ($INSUNITS=1); converted automatically at 1 in = 25.4 mm";
  // The expected end point of LINE is x1, y1 in millimetres. For inches that is 1 * 25.4 = 25.4
  // and 2 * 25.4 = 50.8. In the last row, substr removes the 6 characters of "0\nEOF\n" so that a
  // header can follow the entities before the file is closed again.
  struct Case {
    std::string text;
    bool declared;
    std::vector<std::string> warnings;
    double x1, y1;
  } cases[] = {
      {entities(LINE), false, {none}, 1, 2},
      {header("0") + entities(LINE), false, {unspecified}, 1, 2},
      {header("4") + entities(LINE), true, {}, 1, 2},
      {header("  1 ") + entities(LINE), true, {inch}, 25.4, 50.8},
      // A header that comes after the entities still decides the unit.
      {entities(LINE).substr(0, entities(LINE).size() - 6) + header("1") + lines({"0", "EOF"}),
       true,
       {inch},
       25.4,
       50.8},
  };
  for (const auto& c : cases) {
    const DxfDocument d = parseDxfR12(c.text);
    // Unit and scale are the same for inch files, because the coordinates have already been
    // converted. Code that uses the document must not apply 25.4 a second time.
    EXPECT_EQ(d.unit, "mm");
    EXPECT_EQ(d.scale, 1);
    EXPECT_EQ(d.unitsDeclared, c.declared);
    EXPECT_EQ(d.warnings, c.warnings);
    ASSERT_EQ(d.entities.size(), 1u);
    EXPECT_EQ(d.entities[0].points, (std::vector<Point>{{0, 0}, {c.x1, c.y1}}));
  }
}

// Lengths are multiplied by 25.4, while angles and bulges must stay as written: a bulge is a
// ratio, and scaling it would change the shape of the arc.
TEST(ParseDxf, InchFilesScaleEverythingButAnglesAndBulges) {
  // Holds one LINE, one ARC, one closed LWPOLYLINE and one TEXT. The TEXT becomes an annotation,
  // which is why three entities are expected and not four.
  const std::string body =
      LINE + lines({"0",  "ARC", "8",  "A",   "10",         "1",  "20",  "1",  "40",   "0.5",  "50",
                    "10", "51",  "80", "0",   "LWPOLYLINE", "8",  "P",   "70", "1",    "10",   "0",
                    "20", "0",   "42", "0.5", "10",         "2",  "20",  "0",  "0",    "TEXT", "8",
                    "T",  "10",  "1",  "20",  "2",          "40", "0.1", "1",  "NOTE", "50",   "30"});
  const DxfDocument d = parseDxfR12(header("1") + entities(body));
  ASSERT_EQ(d.entities.size(), 3u);
  const Entity& a = d.entities[1];
  EXPECT_EQ(a.type, EntityType::Arc);
  // The centre 1 becomes 25.4 and the radius 0.5 becomes 12.7. The centre is checked in x and
  // again as points[0], so both places have to carry the scaled value.
  EXPECT_DOUBLE_EQ(a.x, 25.4);
  EXPECT_DOUBLE_EQ(a.r, 12.7);
  EXPECT_EQ(a.points[0], (Point{25.4, 25.4}));
  EXPECT_EQ(a.a0, 10);
  EXPECT_EQ(a.a1, 80);
  const Entity& p = d.entities[2];
  EXPECT_EQ(p.type, EntityType::Polyline);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.points, (std::vector<Point>{{0, 0}, {50.8, 0}}));
  // The second vertex has no code 42 and gets bulge 0, which keeps the list as long as the point
  // list.
  EXPECT_EQ(p.bulges, (std::vector<double>{0.5, 0}));
  ASSERT_EQ(d.annotations.size(), 1u);
  EXPECT_DOUBLE_EQ(d.annotations[0].height, 2.54);
  EXPECT_DOUBLE_EQ(d.annotations[0].y, 50.8);
  EXPECT_EQ(d.annotations[0].angle, 30);
  // The inch notice is in the list as well, so this looks at the last entry, the one added for the
  // TEXT.
  EXPECT_EQ(d.warnings.back(), "Non-cutting entity TEXT was not added to the cutting path");
}

// Code 70 is a set of bits: 128 alone leaves the polyline open, and 129 = 128 + 1 closes it.
// LWPOLYLINE and the older POLYLINE with VERTEX records must give the same kind of entity.
TEST(ParseDxf, PolylineFlagsAndVertices) {
  // The bulges column has one number per point, with 0 where the file gives none. In the last row
  // x = 9 is followed by another x before any y, so that vertex is dropped and the points start at
  // (0, 0).
  struct Case {
    std::string body;
    bool closed;
    std::vector<Point> points;
    std::vector<double> bulges;
  } cases[] = {
      // Linetype generation (128) says nothing about the geometry, on both polyline kinds.
      {lines({"0", "LWPOLYLINE", "70", "128", "90", "2", "10", "0", "20", "0", "10", "5", "20", "0"}),
       false,
       {{0, 0}, {5, 0}},
       {0, 0}},
      {lines({"0", "LWPOLYLINE", "70", "129", "10", "0", "20", "0", "42", "-1", "10", "5", "20", "0"}),
       true,
       {{0, 0}, {5, 0}},
       {-1, 0}},
      {lines({"0",  "POLYLINE", "8",  "CUT", "66", "1",      "70", "128", "0",  "VERTEX", "10", "0",
              "20", "0",        "42", "1",   "0",  "VERTEX", "10", "5",   "20", "0",      "0",  "SEQEND"}),
       false,
       {{0, 0}, {5, 0}},
       {1, 0}},
      {lines({"0",  "POLYLINE", "70", "129", "0", "VERTEX", "10", "0", "20", "0", "0", "VERTEX",
              "10", "5",        "20", "0",   "0", "VERTEX", "10", "5", "20", "5", "0", "SEQEND"}),
       true,
       {{0, 0}, {5, 0}, {5, 5}},
       {0, 0, 0}},
      // A vertex without y is dropped; codes written with leading zeros or blanks are the same codes.
      {lines({"0", "LWPOLYLINE", "010", "9", "10", "0", " 20 ", "0", "10", "5", "020", "0"}),
       false,
       {{0, 0}, {5, 0}},
       {0, 0}},
  };
  for (const auto& c : cases) {
    const DxfDocument d = parseDxfR12(mm(c.body));
    // Stops the test here, since entities[0] is read next.
    ASSERT_EQ(d.entities.size(), 1u) << c.body;
    const Entity& e = d.entities[0];
    EXPECT_EQ(e.type, EntityType::Polyline);
    EXPECT_EQ(e.closed, c.closed);
    EXPECT_EQ(e.points, c.points);
    EXPECT_EQ(e.bulges, c.bulges);
  }
}

// Covers what the reader takes from a TEXT, and that entities it skips produce warnings while the
// LINE beside them is still imported.
TEST(ParseDxf, TextAnchorsAndSkippedSections) {
  // The three TEXTs differ in codes 72 and 11/21. MID has 72 = 1 and a second point, so (7, 8)
  // replaces (1, 2). RIGHT has 72 = 2 but no second point, so its position stays at (3, 4).
  const std::string body =
      lines({"0",  "TEXT", "10", "1", "20", "2", "1",  "LEFT",  "0", "TEXT",  "10", "1",
             "20", "2",    "11", "7", "21", "8", "72", "1",     "1", "MID",   "0",  "TEXT",
             "10", "3",    "20", "4", "72", "2", "1",  "RIGHT", "0", "MTEXT", "0",  "POINT"}) +
      LINE;
  // An INSERT under ENTITIES is refused as unsupported. Inside BLOCKS it must go unnoticed,
  // because that section is skipped.
  const std::string blocks =
      lines({"0", "SECTION", "2", "BLOCKS", "0", "BLOCK", "0", "INSERT", "0", "ENDBLK", "0", "ENDSEC"});
  const DxfDocument d = parseDxfR12(header("4") + blocks + entities(body));
  struct Want {
    double x, y;
    const char* text;
    const char* anchor;
  } want[] = {{1, 2, "LEFT", "start"}, {7, 8, "MID", "middle"}, {3, 4, "RIGHT", "end"}};
  ASSERT_EQ(d.annotations.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(d.annotations[i].x, want[i].x);
    EXPECT_EQ(d.annotations[i].y, want[i].y);
    EXPECT_EQ(d.annotations[i].text, want[i].text);
    EXPECT_EQ(d.annotations[i].anchor, want[i].anchor);
    // None of the TEXTs has code 40, so the default height of 2.5 applies. This differs from an
    // explicit 0, which is an error.
    EXPECT_EQ(d.annotations[i].height, 2.5);
  }
  // One warning per skipped entity: three TEXT, one MTEXT and one POINT. distinctWarnings then
  // reduces the five to three, in order of first appearance and joined by "; ".
  EXPECT_EQ(d.warnings.size(), 5u);
  EXPECT_EQ(distinctWarnings(d.warnings),
            "Non-cutting entity TEXT was not added to the cutting path; Non-cutting entity "
            "MTEXT was not added to the cutting path; Non-cutting entity POINT was not "
            "added to the cutting path");
  ASSERT_EQ(d.entities.size(), 1u);
  EXPECT_EQ(d.entities[0].layer, "CUT");
}

// The layer name is the sensitive part: a carriage return left on the line would make it differ
// from "CUT".
TEST(ParseDxf, LineEndingsByteOrderMarkAndTrailingBlanks) {
  std::string crlf;
  for (char c : mm(LINE)) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // The second text starts with a UTF-8 byte-order mark and ends in three extra blank lines, an
  // odd number that would upset the pairing if they were counted. The third has a lone carriage
  // return after the last newline.
  for (const std::string& text : {crlf, "\xEF\xBB\xBF" + mm(LINE) + "\n\n  \n", mm(LINE) + "\r"}) {
    const DxfDocument d = parseDxfR12(text);
    ASSERT_EQ(d.entities.size(), 1u);
    EXPECT_EQ(d.entities[0].layer, "CUT");
  }
}

// Decoding works on bytes ahead of parsing and has to be strict: a byte that does not fit the
// encoding stops the import with a message, so that no damaged text gets through.
TEST(DecodeDxf, CodePagesDecodeStrictly) {
  // The code and the variable name are written with blanks and in lower case on purpose, so each
  // use also checks that the lookup ignores both. The value follows EOF, which is fine here
  // because decodeDxfBytes does not check the structure.
  const auto withPage = [](const std::string& page, const std::string& value) {
    return lines({"0", "SECTION", "2", "HEADER", "  9", "$dwgcodepage  ", "3", page, "0", "ENDSEC", "0",
                  "EOF", "1", value});
  };
  // Each row gives a declared page, bytes in that page and the same characters in UTF-8. The rows
  // also vary the spelling of the page: lower case, surrounding blanks, and UTF8 with and without
  // a hyphen.
  struct Case {
    std::string page;
    std::string bytes;
    std::string utf8;
  } cases[] = {
      {"ANSI_1250", "\x8A", "\xC5\xA0"},                 // Š
      {"ANSI_1251", "\xC6", "\xD0\x96"},                 // Ж
      {"ansi_1252", "\x80\xE9", "\xE2\x82\xAC\xC3\xA9"}, // € é
      {"ANSI_1253", "\xC1", "\xCE\x91"},                 // Α
      {"ANSI_1254", "\xDE", "\xC5\x9E"},                 // Ş
      {"ANSI_1255", "\xE0", "\xD7\x90"},                 // א
      {"ANSI_1256", "\xC7", "\xD8\xA7"},                 // ا
      {"ANSI_1257", "\xC0", "\xC4\x84"},                 // Ą
      {"ANSI_1258", "\xD0", "\xC4\x90"},                 // Đ
      {"ANSI_936", "\xD6\xD0", "\xE4\xB8\xAD"},          // 中
      {"ANSI_932", "\x93\xFA", "\xE6\x97\xA5"},          // 日
      {"ANSI_949", "\xC7\xD1", "\xED\x95\x9C"},          // 한
      {"ANSI_950", "\xA4\xA4", "\xE4\xB8\xAD"},          // 中
      {"ANSI_65001", "\xC3\xA9", "\xC3\xA9"},
      {"UTF8", "\xC3\xA9", "\xC3\xA9"},
      {" utf-8 ", "\xC3\xA9", "\xC3\xA9"},
  };
  // The page name is the same on both sides: decoding converts the text but leaves the declaration
  // as it was written.
  for (const auto& c : cases)
    EXPECT_EQ(decodeDxfBytes(withPage(c.page, c.bytes)), withPage(c.page, c.utf8)) << c.page;

  // Without a declared page the bytes must be valid UTF-8. The rows try a lone Latin-1 byte, an
  // overlong "/" (C0 AF), an encoded surrogate (ED A0 80) and a three-byte character cut off after
  // two. For the ANSI pages, 81 has no character in 1252, and 93 in 932 is a lead byte that meets
  // the newline instead of its second byte.
  struct Bad {
    std::string bytes;
    std::string message;
  } bad[] = {
      {withPage("ANSI_874", "x"),
       "Unsupported DXF text encoding ANSI_874; save as UTF-8 or a supported ANSI encoding"},
      {withPage("ANSI_1259", "x"),
       "Unsupported DXF text encoding ANSI_1259; save as UTF-8 or a supported ANSI encoding"},
      {lines({"0", "TEXT", "1", "caf\xE9"}),
       "DXF text encoding does not match UTF-8 ; check the source and export again"},
      {lines({"1", "\xC0\xAF"}),
       "DXF text encoding does not match UTF-8 ; check the source and export again"},
      {lines({"1", "\xED\xA0\x80"}),
       "DXF text encoding does not match UTF-8 ; check the source and export again"},
      {"1\n\xE4\xB8", "DXF text encoding does not match UTF-8 ; check the source and export again"},
      {withPage("ANSI_1252", "\x81"),
       "DXF text encoding does not match ANSI_1252 ; check the source and export again"},
      {withPage("ANSI_932", "\x93"),
       "DXF text encoding does not match ANSI_932 ; check the source and export again"},
      {withPage("UTF-8", "\xFF"),
       "DXF text encoding does not match UTF-8 ; check the source and export again"},
  };
  for (const auto& b : bad)
    EXPECT_EQ(messageOf([&] { decodeDxfBytes(b.bytes); }), b.message);

  // A converter that holds back the last letter for a possible combining mark still hands it over.
  const std::string vietnamese = withPage("ANSI_1258", "x");
  // The input ends right after the letter, without a newline, so nothing that follows can push the
  // held character out.
  EXPECT_EQ(decodeDxfBytes(vietnamese + "1\nVi\xD0"), vietnamese + "1\nVi\xC4\x90");

  // The byte-order mark is dropped; a code page declared only after the first 64 KiB is not seen.
  EXPECT_EQ(decodeDxfBytes("\xEF\xBB\xBF"
                           "0\nEOF\n"),
            "0\nEOF\n");
  // The 70000 blanks exceed 65536 bytes, so the ANSI_1252 declaration lies beyond the searched
  // part. The text is then taken as UTF-8, where E9 followed by a newline is invalid.
  const std::string late = std::string(70000, ' ') + "\n" + withPage("ANSI_1252", "\xE9");
  EXPECT_EQ(messageOf([&] { decodeDxfBytes(late); }),
            "DXF text encoding does not match UTF-8 ; check the source and export again");
}

// The mapping goes from layer name in the file to purpose. Layers mapped to CUT are merged under
// that name, those mapped to IGNORE lose their entities, and a layer that has entities but no
// purpose is an error.
TEST(MapDxfLayers, AssignsPurposesAndDropsIgnored) {
  const DxfDocument d =
      parseDxfR12(mm(LINE + lines({"0", "CIRCLE", "8",  "Holes", "10", "0", "20", "0", "40", "1", "0", "LINE",
                                   "8", "dims",   "10", "0",     "20", "0", "11", "1", "21", "1"})));
  // The order of the remaining entities is kept: the LINE on CUT stays first and the circle from
  // Holes second, while the LINE on dims disappears.
  const DxfDocument m = mapDxfLayers(d, pf::Json{{"CUT", "CUT"}, {"Holes", "CUT"}, {"dims", "IGNORE"}});
  ASSERT_EQ(m.entities.size(), 2u);
  EXPECT_EQ(m.entities[1].layer, "CUT");
  EXPECT_EQ(m.entities[1].type, EntityType::Circle);
  EXPECT_EQ(d.entities[1].layer, "Holes"); // the input is unchanged

  // A mapping must be a JSON object, so an array and null are both refused. Purposes are
  // case-sensitive, which makes "cut" count as unassigned. The last row assigns valid purposes
  // throughout but leaves nothing on CUT.
  struct Bad {
    pf::Json mapping;
    std::string message;
  } bad[] = {
      {pf::Json::array({"CUT"}), "Please confirm the DXF layer assignments"},
      {pf::Json(), "Please confirm the DXF layer assignments"},
      {pf::Json{{"CUT", "CUT"}, {"Holes", "CUT"}}, "Please assign a layer purpose: dims"},
      {pf::Json{{"CUT", "CUT"}, {"Holes", "cut"}, {"dims", "IGNORE"}},
       "Please assign a layer purpose: Holes"},
      {pf::Json{{"CUT", "BEND"}, {"Holes", "MARK"}, {"dims", "IGNORE"}},
       "Assign at least one CUT layer that contains geometry"},
  };
  for (const auto& b : bad)
    EXPECT_EQ(messageOf([&] { mapDxfLayers(d, b.mapping); }), b.message) << b.mapping.dump();
}

// The profile decides which layers and texts are exported: "auto" is the default and the narrower
// one, "manual" lets the four layers and the texts through. An unknown name already fails in the
// constructor.
TEST(DXFProfile, FiltersLayers) {
  std::vector<Entity> es(4);
  const char* layers[] = {"CUT", "BEND", "MARK", "CENTER"};
  for (int i = 0; i < 4; ++i)
    es[i].layer = layers[i];
  EXPECT_EQ(DXFProfile().name(), "auto");
  EXPECT_EQ(DXFProfile("auto").filter(es).size(), 2u);
  EXPECT_FALSE(DXFProfile("auto").includeText());
  EXPECT_EQ(DXFProfile("manual").filter(es).size(), 4u);
  EXPECT_TRUE(DXFProfile("manual").includeText());
  EXPECT_EQ(messageOf([] { DXFProfile("cnc"); }), "Unknown manufacturing export mode");
}
