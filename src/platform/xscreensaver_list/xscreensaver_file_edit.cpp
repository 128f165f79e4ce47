/*
 * Adds or removes the nagiroo entry in an XScreenSaver settings file and words the outcome as one
 * message with an exit code. Both public edits pass a callback to edit_file, which follows links,
 * locks the folder and reads the text. The callback has the list editor compute the new text and
 * picks the message, and edit_file then writes only if the callback succeeded and the text
 * differs. The success message is therefore worded before the write, and an error takes its place
 * when the write fails.
 */
#include "platform/xscreensaver_list/xscreensaver_file_edit.h"

#include <sys/stat.h>

#include <functional>

#include "platform/linux_services/home_folder.h"
#include "platform/linux_services/plain_file.h"
#include "platform/posix/folder_lock.h"
#include "platform/xscreensaver_list/xscreensaver_list_edit.h"
#include "platform/xscreensaver_list/xscreensaver_resource_reader.h"
#include "program/translation.h"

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
  // left_alone holds only the first few entries while left_alone_count counts them all: with 7
  // counted and 3 held, the three names are followed by "and 4 more".
  if (edit.left_alone_count > edit.left_alone.size()) {
    // TRANSLATORS: {entries} is a list of commands, such as `nagiroo --root`, `- nagiroo`.
    names = fill_in(tr("{entries} and {count} more"),
                    {{"entries", names},
                     {"count", std::to_string(edit.left_alone_count - edit.left_alone.size())}});
  }
  return names;
}

// The report of a change: `without_others` when no other entry runs nagiroo, else `with_others`,
// which names them as {entries}.
std::string change_report(const char* without_others, const char* with_others,
                          const std::string& place, const ListEdit& edit) {
  // The callers mark both texts with tr_noop, so the translation is looked up here, once the
  // choice between them is made.
  if (edit.left_alone_count == 0) return fill_in(tr(without_others), {{"file", place}});
  return fill_in(tr(with_others), {{"file", place}, {"entries", named_entries(edit)}});
}

// Reads the file, lets `edit` change its text, and writes the result as the settings store
// writes its file: through a symbolic link (a missing target is made in its folder), under
// the folder's lock, through a temporary file and a rename, with its permissions kept.
ListReport edit_file(
    const std::filesystem::path& file,
    const std::function<ListReport(const std::string& text, bool exists, ListEdit& edit)>& decide) {
  const std::string place = file.string();
  struct stat info {};
  // stat() looks through a symbolic link, so a link to a folder is refused too. When stat() fails,
  // as for a missing file or a link whose target is missing, the steps below decide.
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    return {1, fill_in(S_ISDIR(info.st_mode)
                           ? tr("cannot read {file}: it is a folder, not a file; left it as it was")
                           : tr("cannot read {file}: it is not a plain file; left it as it was"),
                       {{"file", place}})};
  }
  std::string why;
  // From here on the work is done on the target, so the rename replaces the file and not the link
  // to it. Messages keep naming the path the caller gave.
  const std::filesystem::path target = link_target(file, why);
  if (target.empty()) {
    return {1, fill_in(tr("cannot follow the link {file}: {reason}"),
                       {{"file", place}, {"reason", why}})};
  }
  // Taken before the read and held until the function returns, so another writer that takes this
  // lock cannot change the file between the read and the rename.
  const posix::FolderLock lock(target.parent_path());
  if (lock.held()) remove_leftover_temporaries(target);

  std::string text;
  // The mode of a newly created file; an existing one brings its own below.
  mode_t mode = 0644;
  const ReadResult read = read_plain_file(target, text, &why);
  // Only a failed read stops here: a missing file goes on, and the callback learns of it through
  // `exists`.
  if (read == ReadResult::failed) {
    return {1, fill_in(tr("cannot read {file}: {reason}; left it as it was"),
                       {{"file", place}, {"reason", why}})};
  }
  // The mask drops the file type and keeps the permission bits: 0100600 becomes 0600.
  if (read == ReadResult::ok && ::stat(target.c_str(), &info) == 0) mode = info.st_mode & 07777;

  ListEdit edit;
  ListReport report = decide(text, read == ReadResult::ok, edit);
  // The callback must set edit.text even when it changes nothing, because a text that differs from
  // the one read is what triggers the write.
  if (report.exit_code != 0 || edit.text == text) return report;
  why = replace_file(target, edit.text, mode);
  if (!why.empty()) {
    return {1, fill_in(tr("cannot write {file}: {reason}; left it as it was"),
                       {{"file", place}, {"reason", why}})};
  }
  return report;
}

}  // namespace

// Running it a second time finds the entry switched on and leaves the file unwritten.
ListReport add_nagiroo_to(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    edit = with_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::already_listed:
        // Names are present here only when the entry found running is not the one this program
        // adds, for example nagiroo with other arguments.
        if (!edit.left_alone.empty()) {
          return {0, fill_in(tr("{file} already runs nagiroo in its programs: list, as {entries}; "
                                "nothing changed"),
                             {{"file", place}, {"entries", named_entries(edit)}})};
        }
        return {0, fill_in(tr("{file} already lists Nagiroo; nothing changed"), {{"file", place}})};
      // The list editor has already taken the entry it switched on out of left_alone and its
      // count, so the message does not also call it left as it was.
      case ListChange::switched_on:
        return {0, change_report(tr_noop("switched on Nagiroo in the programs: list of {file} (its "
                                         "entry was there, switched off)"),
                                 tr_noop("switched on Nagiroo in the programs: list of {file} (its "
                                         "entry was there, switched off); left the other entries "
                                         "that run nagiroo as they were: {entries}"),
                                 place, edit)};
      case ListChange::added:
        // A new file has no other entries.
        if (!exists) {
          return {0, fill_in(tr("created {file} with Nagiroo in its programs: list"),
                             {{"file", place}})};
        }
        return {0, change_report(tr_noop("added Nagiroo to the programs: list of {file}"),
                                 tr_noop("added Nagiroo to the programs: list of {file}; left the "
                                         "other entries that run nagiroo as they were: {entries}"),
                                 place, edit)};
      // The list editor refused: the text did not parse, or the edited text did not read back as
      // intended. The exit code of 1 keeps edit_file from writing.
      default:
        return {1, fill_in(tr("cannot add Nagiroo to {file}: {problem}; left it as it was"),
                           {{"file", place}, {"problem", edit.problem}})};
    }
  });
}

ListReport remove_nagiroo_from(const std::filesystem::path& file) {
  const std::string place = file.string();
  return edit_file(file, [&](const std::string& text, bool exists, ListEdit& edit) -> ListReport {
    if (!exists) {
      // Makes the comparison in edit_file find no difference, so removing from a missing file does
      // not create one.
      edit.text = text;
      return {0, fill_in(tr("there is no {file}; nothing changed"), {{"file", place}})};
    }
    edit = without_nagiroo_listed(text);
    switch (edit.change) {
      case ListChange::not_listed:
        // Entries are counted here when they run nagiroo with other arguments or are switched off,
        // since only switched-on entries with exactly the added command are taken out.
        if (edit.left_alone_count > 0) {
          return {0, fill_in(tr("{file} has no switched-on entry \"{entry}\" of "
                                "--add-to-xscreensaver to take out; left the entries that run "
                                "nagiroo as they were: {entries}; nothing changed"),
                             {{"file", place},
                              {"entry", kNagirooCommand},
                              {"entries", named_entries(edit)}})};
        }
        return {0, fill_in(tr("{file} does not list Nagiroo; nothing changed"), {{"file", place}})};
      case ListChange::removed:
        return {0, change_report(tr_noop("took Nagiroo out of the programs: list of {file}"),
                                 tr_noop("took Nagiroo out of the programs: list of {file}; left "
                                         "the other entries that run nagiroo as they were: "
                                         "{entries}"),
                                 place, edit)};
      default:
        return {1, fill_in(tr("cannot take Nagiroo out of {file}: {problem}; left it as it was"),
                           {{"file", place}, {"problem", edit.problem}})};
    }
  });
}

}  // namespace nagiroo::linux_entry
