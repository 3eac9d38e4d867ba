#pragma once
// The result object: what a component's computation returns and the single hand-over point to pages,
// figures, exports, work orders and nesting. Its one JSON form is toJson below.
#include "base/json.hpp"
#include "catalog/figure_data.hpp"
#include "catalog/figure_hook.hpp"
#include "kernel/draw_prim.hpp"

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pf {

// Units of a key row: nullopt = the current length unit; NU = a pure number; DEG = degrees; or any text.
inline const std::string NU = "";
inline const std::string DEG = "°";

struct Message {
  std::string title, message;
  // The fields the check is about, most to blame first: the page shows the message beside the first one and
  // says which of them it took from the example values.
  std::vector<std::string> fields{};
  friend bool operator==(const Message&, const Message&) = default;
};

struct KeyRow {
  std::string name, desc, value;
  bool hl = false;
  std::optional<std::string> unit;
};

struct ListRow {
  std::string label, detail, value;
  std::optional<std::string> value2; // shown without a unit
};

// A table cell is a text or a number.
using Cell = std::variant<std::string, double>;

struct Table {
  std::string title;
  std::vector<std::string> head;
  std::vector<std::vector<Cell>> rows;
  bool open = false;
  std::vector<int> hl; // highlighted row indices
};

struct Result {
  std::optional<Message> err;  // the computation failed; nothing else is present
  std::optional<Message> note; // pending (not an error); figures and results stay empty
  bool solid = false;
  std::vector<KeyRow> key;
  std::vector<ListRow> list;
  std::vector<Table> tables;
  std::optional<Table> table; // the older untitled form ("All data")
  std::string tip;            // rich text: <b>…</b> spans and <br> breaks

  // Figures: the hooks are attached by the drawing layer from figData/fig2Data (the family's own record,
  // e.g. a TeeFigure of kind "teePiece"); the catalog leaves the hooks empty.
  FigureHook fig, fig2;
  std::string figName, fig2Name;
  FigureData figData, fig2Data;

  std::vector<DrawPrim> cutGeo;
  std::vector<DrawPrim> nestingGeo;
  std::optional<Json> profile; // elbow profile record (station profile of a strip), when present
  std::optional<double> cutWidth;
  std::vector<CutPiece> cutPieces;
  std::optional<double> seamAllowance; // mm
  std::optional<std::string> seamPos;
  std::optional<int> partDivisionCount;
  std::optional<std::string> manufacturingError;
  std::optional<Json> tri; // solved triangle: {"values": [A, B, C, E, F, G]}

  bool ok() const { return !err && !note; }
};

// The error result ("E(title, message)"), optionally naming the fields it is about.
Result E(std::string title, std::string message);
Result E(std::string title, std::string message, std::vector<std::string> fields);

Json toJson(const DrawPrim& p);
Json toJson(const CutPiece& p);
Json toJson(const Table& t);
// Which members of the JSON form are written. Views that show rows and tables leave out the geometry
// (cutGeo, nestingGeo, profile, cutPieces), which is most of the cost of writing it.
struct ResultJsonParts {
  bool geometry = true;
};
// The one JSON form of a result. Figure hooks are not data: "hasFig"/"hasFig2" say whether they exist.
Json toJson(const Result& r, ResultJsonParts parts = {});

} // namespace pf
