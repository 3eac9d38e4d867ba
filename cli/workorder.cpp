// `plyforge workorder KEY [--mode M] [--unit in|mm|cm] [--set ID=TEXT ...] [--no NUMBER] [--note TEXT]
// --out FILE.pdf [--data-dir DIR]`: writes a component's US Letter work order. The number defaults to the
// next proposal of the user's numbering and is committed once the file is written.
#include "app/app.hpp"
#include "app/work_order_clock.hpp"
#include "base/error.hpp"
#include "base/js_number.hpp"
#include "base/units.hpp"
#include "catalog/compute.hpp"
#include "cli_common.hpp"
#include "command_registry.hpp"
#include "documents/component_work_order.hpp"
#include "documents/work_order_numbering.hpp"
#include "whole_file.hpp"

#include <iostream>

namespace pf::cli {
namespace {

struct WorkOrderOptions {
  std::string key, mode, unit = "in", no, note, out, dataDir;
  std::vector<std::string> sets;
};

// Options are checked before the application is opened, so a usage error touches no data. After
// that the order matters: read the numbering, build the PDF, write it, and only then commit the
// number and save.
int runWorkOrder(const WorkOrderOptions& o) {
  const PageInfo* page = pageOrUsage(o.key);
  if (!page) return EXIT_USAGE;
  Values vals;
  CalcInput in{vals, unitAt(unitIndexOf(o.unit)), FabMode::Manual};
  if (!applyModeAndSets(*page, o.mode, o.sets, in, vals)) return EXIT_USAGE;

  app::App::Options appOptions;
  if (!o.dataDir.empty()) appOptions.dataDir = o.dataDir;
  app::App application(appOptions);
  for (const auto& n : application.takeStartNotices())
    std::cerr << "warning: " << n.text << "\n";

  const documents::WorkOrderDate date = app::workOrderNow();
  // One clock reading serves the proposal, the document's date and the commit, so a run across
  // midnight cannot mix two days.
  const std::string today = documents::workOrderDay(date.year, date.month, date.day);
  documents::WorkOrderNumbering numbering = documents::workOrderNumberingFromJson(application.state().wo);
  documents::ComponentWorkOrderOptions options;
  // A --no of only blanks counts as not given and takes the next proposal.
  options.no = jsTrim(o.no);
  if (options.no.empty()) options.no = documents::nextNumber(numbering, today);
  options.note = jsTrim(o.note);
  options.date = date;

  documents::ComponentWorkOrder order = documents::componentWorkOrder(page->key, in, options);
  // Throws UserError when the file cannot be written, which skips the commit, so the number stays
  // free for the next run.
  writeFileWhole(o.out, order.pdf);
  // Only a written file uses up its number.
  application.state().wo = documents::toJson(documents::commitNumber(numbering, options.no, today));
  // The PDF already exists at this point, so a failed save is a warning and the exit code stays
  // EXIT_RESULT; the next run may then propose the same number again.
  if (!application.save())
    std::cerr << "warning: work order " << options.no << " was written but could not be recorded as used.\n";
  std::cout << "Wrote " << o.out << ": " << order.title << " (" << order.pages
            << (order.pages == 1 ? " page" : " pages") << ")\n";
  return EXIT_RESULT;
}

const CliCommand cmd{"workorder", "Write a fitting's US Letter work order PDF", [](CLI::App& sub) {
                       // Held by shared_ptr so the options outlive this lambda: the parser fills
                       // them later and the returned function reads them after that.
                       auto o = std::make_shared<WorkOrderOptions>();
                       addFittingOptions(sub, o->key, o->mode, o->unit);
                       addSetOption(sub, o->sets);
                       sub.add_option("--no", o->no, "Work order number (default: the next proposal)");
                       sub.add_option("--note", o->note, "Line or location note");
                       sub.add_option("--out", o->out, "The PDF file to write")->required();
                       sub.add_option("--data-dir", o->dataDir,
                                      "Folder of the user's database (keeps the work order numbering)");
                       return std::function<int()>([o] { return runWorkOrder(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
