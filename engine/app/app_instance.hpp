#pragma once
// The one application object of the process. The hosts (desktop window, `plyforge serve`) configure it from
// their options before the first command; the command handlers then reach it through theApp(). Commands are
// served one at a time (the command table's lock), so handlers use it without locks of their own.
#include "app/app.hpp"

namespace pf::app {

// Sets the options the application object is created with (data folder from --data-dir, the page's start
// parameters). A later call replaces the object with a new one built from the new options.
void configureApp(App::Options options);
// The application object, created on first use (with default options unless configureApp came first).
App& theApp();

} // namespace pf::app
