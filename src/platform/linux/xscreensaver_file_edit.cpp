/*
 * Adds nagiroo's entry to an XScreenSaver settings file or takes it out, and reports the outcome
 * as an exit code and a message. Both operations pass edit_file a callback: edit_file follows the
 * link, takes the folder's lock and reads the text, then the callback works out the new text and
 * the report. The file is written only when that report has exit code 0 and the text changed, and
 * a failed write replaces the report with an error.
 */
#include "platform/linux/xscreensaver_file_edit.h"

#include <sys/stat.h>

#include <functional>

#include "platform/linux/home_folder.h"
#include "platform/linux/plain_file.h"
#include "platform/linux/xscreensaver_list_edit.h"
#include "platform/linux/xscreensaver_resource_reader.h"
#include "platform/posix/folder_lock.h"

namespace nagiroo::linux_entry {

std::optional<std::filesystem::path> xscreensaver_file() {
  const HomeFolder home = home_folder();
  if (home.path.empty()) return std::nullopt;
  return home.path / ".xscreensaver";
}

namespace {

// The entries an edit left alone, for a message: `a`, `b`, `c` and 2 more.
std::string named_entries(const ListEdit& edit) {
  std::string names;
  for (const std::string& entry : edit.left_alone) {
    if (!names.empty()) names += ", ";
    names += "`" + entry + "`";
  }
  // With 3 entries named and 5 counted, this adds " and 2 more".
  if (edit.left_alone_count > edit.left_alone.size()) {
    names += " and " + std::to_string(edit.left_alone_count - edit.left_alone.size()) + " more";
  }
  return names;
}

std::string also_left_alone(const ListEdit& edit) {
  if (edit.left_alone_count == 0) return {};
  return "; left the other entries that run nagiroo as they were: " + named_entries(edit);
}

// Reads the file, lets `edit` change its text, and writes the result as the settings store
// writes its file: through a symbolic link (a missing target is made in its folder), under
// the folder's lock, through a temporary file and a rename, with its permissions kept.
ListReport edit_file(
    const std::filesystem::path& file,
    const std::function<ListReport(const std::string& text, bool exists, ListEdit& edit)>& decide) {
  const std::string place = file.string();
  struct stat info {};
  // stat follows links, so a link to a folder is refused here too; when stat fails, as for a
  // missing file, the edit goes on and may create it.
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {1,
            "cannot read " + place + ": " +
                (S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a plain file") +
                "; left it as it was"};
  }
  std::string why;
  const std::filesystem::path target = link_target(file, why);
  if (target.empty()) return {1, "cannot follow the link " + place + ": " + why};
  // Taken before the read and kept until the function returns, so that another holder of the lock
  // cannot change the file between the read and the write.
  const posix::FolderLock lock(target.parent_path());
  // Without the lock the edit still goes on, but leftovers stay: one may be a temporary that
  // another run is still writing.
  if (lock.held()) remove_leftover_temporaries(target);

  std::string text;
  mode_t mode = 0644;
  const ReadResult read = read_plain_file(target, text, &why);
  if (read == ReadResult::failed) {
    return {1, "cannot read " + place + ": " + why + "; left it as it was"};
  }
  // 07777 drops the file type and keeps the permission bits, so 0100600 gives 0600; a new file
  // gets 0644.
  if (read == ReadResult::ok && ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  ListEdit edit;
  ListReport report = decide(text, read == ReadResult::ok, edit);
  if (report.exit_code != 0 || edit.text == text) return report;
  why = replace_file(target, edit.text, mode);
  if (!why.empty()) return {1, "cannot write " + place + ": " + why + "; left it as it was"};
  return report;
}

}  // namespace

ListReport add_nagiroo_to(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    edit = with_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::already_listed:
        // left_alone is filled here only when the running entry is not the one this program adds,
        // so the message shows the user which it is.
        if (!edit.left_alone.empty()) {
          return {0, place + " already runs nagiroo in its programs: list, as " +
                         named_entries(edit) + "; nothing changed"};
        }
        return {0, place + " already lists Nagiroo; nothing changed"};
      case ListChange::switched_on:
        return {0, "switched on Nagiroo in the programs: list of " + place +
                       " (its entry was there, switched off)" + also_left_alone(edit)};
      case ListChange::added:
        return {0, (exists ? "added Nagiroo to the programs: list of " + place
                           : "created " + place + " with Nagiroo in its programs: list") +
                       also_left_alone(edit)};
      default:
        return {1, "cannot add Nagiroo to " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

ListReport remove_nagiroo_from(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    if (!exists) {
      // Makes the two texts equal, so edit_file returns this report without creating a file.
      edit.text = text;
      return {0, "there is no " + place + "; nothing changed"};
    }
    edit = without_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::not_listed:
        // These entries run nagiroo but are switched off or differ from the one this program adds,
        // so removal leaves them.
        if (edit.left_alone_count > 0) {
          return {0, place + " has no switched-on entry \"" + std::string(kNagirooCommand) +
                         "\" of --add-to-xscreensaver to take out; left the entries that run "
                         "nagiroo as they were: " +
                         named_entries(edit) + "; nothing changed"};
        }
        return {0, place + " does not list Nagiroo; nothing changed"};
      case ListChange::removed:
        return {0, "took Nagiroo out of the programs: list of " + place + also_left_alone(edit)};
      default:
        return {
            1, "cannot take Nagiroo out of " + place + ": " + edit.problem + "; left it as it was"};
    }
  });
}

}  // namespace nagiroo::linux_entry
