// What the page says after an automatic nesting: the notice and the status line.
#include "app/nesting_host.hpp"

#include "base/js_number.hpp"
#include "base/number_format.hpp"

namespace pf::app {

// Builds two texts from one result: a short notice and a longer status line. `utilization` must be
// present as an object, since it is read without a default, unlike the other members.
Json nestReport(const Json& r, const std::vector<std::string>& approx) {
  const int placed = r.value("placed", 0);
  const int unplaced = static_cast<int>(r.value("unplaced", Json::array()).size());
  // The ratio is a fraction: 0.8234 becomes "82.3".
  const std::string pct = toFixed(r["utilization"].value("ratio", 0.0) * 100, 1);
  std::string split;
  // The hint about touching sections is nested here, so it appears only when a set was actually
  // split.
  if (r.value("setsSplit", 0) > 0) {
    split = "; whole set split by sheet width into " + std::to_string(r.value("setRanges", 0)) +
            " sections (page numbers shown on each piece)";
    if (r.value("touching", false))
      split +=
          ": several sections in a row are touching; before export, set Part spacing to at least the kerf, "
          "or turn on common-line cutting";
  }
  // Goes into the notice only; the status line states the unplaced count itself, even when it is
  // 0.
  const std::string lost =
      unplaced > 0 ? "; could not fit " + std::to_string(unplaced) + " pcs; left in the unplaced tray below"
                   : std::string();
  std::string oversize;
  // Lists the pages that are too wide for the sheet. The text joins the status line, while the
  // notice signals the problem only through `warn`.
  const Json pages = r.value("oversize", Json::array());
  if (!pages.empty()) {
    std::string list;
    for (const auto& o : pages) {
      if (!list.empty()) list += ", ";
      list +=
          "Band " + std::to_string(o.value("page", 0)) + " width " + toFixed(o.value("width", 0.0), 1) + "mm";
    }
    oversize =
        "; Warning: " + list +
        " a single page already exceeds the sheet width and cannot be split further; change the sheet or "
        "split into more parts";
  }
  const std::string notice =
      "Nested " + std::to_string(placed) + " pcs, utilization " + pct + "%" + split + lost;
  std::string status = "Auto nesting done: on sheet " + std::to_string(placed) + " pcs (utilization " + pct +
                       "%), unplaced " + std::to_string(unplaced) + " pcs" + split;
  if (!approx.empty())
    status += ", including " + std::to_string(approx.size()) + " pcs estimated by bounding box";
  status +=
      ". Press and hold a part to drag and fine-tune; if it overlaps or leaves the sheet while dragging, it "
      "snaps back." +
      oversize;
  // Unplaced parts alone do not raise `warn`; it takes an oversize page or a run that placed
  // nothing.
  return Json{{"notice", notice}, {"warn", placed == 0 || !pages.empty()}, {"status", status}};
}

} // namespace pf::app
