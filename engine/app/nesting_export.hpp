#pragma once
// The nesting page's output files (the sheet's machine program, the "Nested Sheet DXF", the project file)
// and the trial run of the sheet's program.
#include "app/nesting_host.hpp"

#include <string>

namespace pf::app {

// format: "program", "dxf" or "project". Returns the file ({name, data, mime, extension}) or the questions
// to confirm first ({ask}); throws the refusals.
Json exportNesting(NestingHost& host, const std::string& format, bool confirmed);

// "Optimize TXT": the cleanup before machine output (common-edge cutting only with kerf 0), then a trial of
// the program without saving it; returns the status and notice texts.
Json optimizeNesting(NestingHost& host);

// The trial run of the sheet's program with the legs to play on the sheet.
Json nestingTrial(NestingHost& host, const Json& args);

} // namespace pf::app
