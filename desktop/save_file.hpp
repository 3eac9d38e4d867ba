#pragma once
// save_file: checks the name, lets the user choose where (through `SaveUi`, the dialog in the program and a
// stand-in in tests), and writes the bytes whole: a temporary file in the same folder, flushed to disk and
// renamed over the target, removed again when anything fails.
#include "desktop/host_rules.hpp"

#include <functional>
#include <optional>
#include <string>

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkFileChooserNative GtkFileChooserNative;

namespace pf::desktop {

struct SaveUi {
  // The chosen path (as the dialog confirmed it), or nullopt when the user cancels.
  std::function<std::optional<std::string>(const std::string& name, const SaveTarget& target)> choose;
  // Asked when the final path differs from the confirmed one (the extension was appended) and exists.
  std::function<bool(const std::string& path)> confirmReplace;
};

std::optional<std::string> saveFile(const std::string& name, const Bytes& bytes, const SaveUi& ui);
// The chosen path with the default extension appended when its file name has none.
std::string withDefaultExtension(const std::string& path, const std::string& extension);
// Throws pf::UserError "Failed to write file: <reason>"; the target is untouched on failure.
void writeFileWhole(const std::string& path, const Bytes& bytes);

// The Save As dialog: title, pre-filled name, the two filters, overwrite confirmation.
GtkFileChooserNative* newSaveDialog(GtkWindow* parent, const std::string& name, const SaveTarget& target);
SaveUi gtkSaveUi(std::function<GtkWindow*()> activeWindow);

} // namespace pf::desktop
