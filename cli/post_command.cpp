// `plyforge post [job options] INPUT --out FILE [--json]`: writes the machine program (or, for the
// DXF-importing laser, the sheet's cut outlines) byte for byte as the page would, or nothing at all when a
// check fails. Exit 0 when written, 1 when the job is refused (the sentence on stderr), 2 for a usage error.
#include "command_registry.hpp"
#include "machine/machine_export.hpp"
#include "machine_job_options.hpp"
#include "whole_file.hpp"

#include <iostream>

namespace pf::cli {
namespace {

struct PostOptions : MachineJobOptions {
  std::string out;
};

int runPost(const PostOptions& o) {
  const auto prepared = prepareMachineJob(o);
  if (!prepared) return EXIT_USAGE;
  const MachineFile file = machineExport(prepared->layout, prepared->job);
  std::size_t paths = 0;
  for (const auto& p : machinePaths(MachineLayout(prepared->layout), prepared->job))
    paths += p.layer == "CUT" && !p.segments.empty();
  writeFileWhole(o.out, file.text);
  if (o.json) {
    std::cout
        << Json{{"file", o.out}, {"extension", file.extension}, {"mime", file.mime}, {"paths", paths}}.dump()
        << "\n";
  } else {
    std::cout << "Saved: " << o.out << "\n"
              << "Cut paths: " << paths << "\n";
  }
  return EXIT_RESULT;
}

const CliCommand cmd{"post", "Write the machine program of a fitting or a DXF part", [](CLI::App& sub) {
                       auto o = std::make_shared<PostOptions>();
                       addMachineJobOptions(sub, *o);
                       sub.add_option("--out", o->out, "The file to write")->required();
                       return std::function<int()>([o] { return runPost(*o); });
                     }};
const RegisterCommand reg{cmd};

} // namespace
} // namespace pf::cli
