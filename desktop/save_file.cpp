/*
 * Carries exported bytes from memory to a file the user picks. saveFile derives a target from the
 * suggested name, then goes through the two SaveUi questions until it has a path to write or a
 * cancel. gtkSaveUi answers those questions with GTK dialogs, and newSaveDialog sets up the first
 * of them. The dialogs run nested main loops, so they belong on the GTK thread, and saveFile
 * blocks until they are answered.
 */
#include "desktop/save_file.hpp"

#include "base/error.hpp"
#include "base/whole_file.hpp"
#include "desktop/gobject_handles.hpp"

#include <gtk/gtk.h>

#include <filesystem>

namespace pf::desktop {

// Only the last path component counts, and a lone dot at its very start is no extension. With
// "dxf", "/jobs.v2/part" becomes "/jobs.v2/part.dxf" and ".part" becomes ".part.dxf", while
// "part.v2" stays as it is.
std::string withDefaultExtension(const std::string& path, const std::string& extension) {
  std::string base = std::filesystem::path(path).filename().string();
  if (base.find('.') != std::string::npos && base.find_last_of('.') != 0) return path;
  return path + "." + extension;
}

void writeFileWhole(const std::string& path, const Bytes& bytes) {
  if (auto failure = tryWriteFileWhole(
          path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
    throw pf::UserError("Failed to write file: " + *failure);
}

std::optional<std::string> saveFile(const std::string& name, const Bytes& bytes, const SaveUi& ui) {
  SaveTarget target = checkSaveName(name);
  for (;;) {
    std::optional<std::string> chosen = ui.choose(name, target);
    if (!chosen) return std::nullopt;
    // Declining the replacement goes round the loop to the chooser again; only cancelling the
    // chooser itself returns without a file.
    std::string path = withDefaultExtension(*chosen, target.extension);
    // The dialog asked about the path it returned; an appended extension names another file.
    if (path != *chosen && std::filesystem::exists(path) && !ui.confirmReplace(path)) continue;
    writeFileWhole(path, bytes);
    return path;
  }
}

GtkFileChooserNative* newSaveDialog(GtkWindow* parent, const std::string& name, const SaveTarget& target) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      "Save Plyforge OS export", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Save", "_Cancel");
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, TRUE);
  gtk_file_chooser_set_current_name(chooser, name.c_str());
  GtkFileFilter* mine = gtk_file_filter_new();
  gtk_file_filter_set_name(mine, target.filterLabel.c_str());
  // Both cases, as the name check accepts "part.DXF".
  std::string lower = "*." + target.extension, upper = lower;
  for (auto& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  gtk_file_filter_add_pattern(mine, lower.c_str());
  gtk_file_filter_add_pattern(mine, upper.c_str());
  // The chooser takes over the filter's floating reference, so neither filter is unreferenced
  // here.
  gtk_file_chooser_add_filter(chooser, mine);
  GtkFileFilter* all = gtk_file_filter_new();
  gtk_file_filter_set_name(all, "All Files");
  gtk_file_filter_add_pattern(all, "*");
  gtk_file_chooser_add_filter(chooser, all);
  gtk_file_chooser_set_filter(chooser, mine);
  return dialog;
}

// Both callbacks keep their own copy of activeWindow and call it when a dialog opens, so the
// parent is the window active then, not the one active when the SaveUi was built.
SaveUi gtkSaveUi(std::function<GtkWindow*()> activeWindow) {
  SaveUi ui;
  ui.choose = [activeWindow](const std::string& name,
                             const SaveTarget& target) -> std::optional<std::string> {
    GObjectPtr<GtkFileChooserNative> dialog(newSaveDialog(activeWindow(), name, target));
    gint response = gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialog.get()));
    if (response != GTK_RESPONSE_ACCEPT) return std::nullopt;
    GCharPtr file(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog.get())));
    if (!file) throw pf::UserError("Invalid save path encoding");
    // GTK returns the name in the file system's encoding, which need not be UTF-8.
    if (!g_utf8_validate(file.get(), -1, nullptr)) throw pf::UserError("Invalid save path encoding");
    return std::string(file.get());
  };
  ui.confirmReplace = [activeWindow](const std::string& path) {
    std::string base = std::filesystem::path(path).filename().string();
    GtkWidget* ask = gtk_message_dialog_new(
        activeWindow(), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
        "A file named \"%s\" already exists. Do you want to replace it?", base.c_str());
    gtk_dialog_add_buttons(GTK_DIALOG(ask), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT,
                           nullptr);
    gint response = gtk_dialog_run(GTK_DIALOG(ask));
    gtk_widget_destroy(ask);
    // Closing the question without a button gives another response and so counts as a refusal.
    return response == GTK_RESPONSE_ACCEPT;
  };
  return ui;
}

} // namespace pf::desktop
