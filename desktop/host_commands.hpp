#pragma once
// The native commands of the desktop host, registered on a command table of their own. They run on
// the window's main thread (the save dialog is a GTK window).
#include "app/command_table.hpp"
#include "desktop/app_notice.hpp"
#include "desktop/lan_switch.hpp"
#include "desktop/save_file.hpp"

typedef struct _GApplication GApplication;

namespace pf::desktop {

struct HostServices {
  SaveUi saveUi;
  PendingNotice* pending = nullptr;
  GApplication* app = nullptr;
  LanSwitch* lan = nullptr; // tablets on the shop's network; without it the lan.* commands are not there
};

void registerHostCommands(app::CommandTable& table, HostServices services);

} // namespace pf::desktop
