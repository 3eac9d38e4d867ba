#pragma once
// Figure kind → renderer. Each family's figure file registers the renderers of its figure records
// (`FigureRenderer<Record>` at namespace scope), so a new family adds its
// figure files and touches nothing here. The table is filled before main and only read afterwards.
#include "catalog/figure_data.hpp"
#include "catalog/figure_hook.hpp"
#include "drawing/drawing_frame.hpp"

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace pf::drawing {

// A figure made ready from its record once, then drawn for every view asked of it.
using FigureFn = std::function<Drawing(const FigureView&)>;
using FigurePrepare = std::function<FigureFn(const FigureData&, int unit)>;

// The renderer of a kind, or nullptr.
const FigurePrepare* figurePrepareOf(std::string_view kind);
// Every registered kind, in registration order.
std::vector<std::string_view> figureKinds();

// Registers `prepare` for `Record::KIND`; lengths are written in the display unit `unit`. A kind
// registered twice stops the program at start.
void addFigureKind(std::string_view kind, FigurePrepare prepare);

template <class Record> class FigureRenderer {
public:
  using Prepare = std::function<FigureFn(const Record&, int unit)>;
  explicit FigureRenderer(Prepare prepare) {
    addFigureKind(Record::KIND, [p = std::move(prepare)](const FigureData& d, int unit) -> FigureFn {
      const Record* r = d.as<Record>();
      return r ? p(*r, unit) : FigureFn{};
    });
  }
};

} // namespace pf::drawing
