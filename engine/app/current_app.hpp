#pragma once
// The running copy's one application object, made on first use (the data folder comes from
// PLYFORGE_DATA_DIR or the XDG data folder, which `--data-dir` of the programs sets).
namespace pf::app {

class App;

App& currentApp();

} // namespace pf::app
