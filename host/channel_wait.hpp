#pragma once
// Whether a channel request may wait for the application state, as the page asks in its request headers.
// A keystroke's refresh is sent as a synchronous request (the page's script stands still until the reply is
// there, see ui/js/channel.js), with this header: the host answers it at once, refusing it as busy when
// another command holds the state, so the page never freezes behind another device's long command.
#include <string_view>

namespace pf::host {

inline constexpr const char* NOW_HEADER = "X-Plyforge-Now";

inline bool mayWaitForState(std::string_view nowHeader) {
  return nowHeader != "1";
}

} // namespace pf::host
