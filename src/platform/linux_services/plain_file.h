// Reading and replacing the small text files of the user's configuration (the settings file,
// ~/.xscreensaver), so that nothing a file holds is lost on the way.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace nagiroo::linux_entry {

enum class ReadResult { ok, absent, failed };

// strerror's text for an errno value.
std::string errno_text(int error);

// Reads a plain file only: a named pipe would block the start for ever and a device such as
// /dev/zero would never end, so both count as unreadable, as does a file of more than 64 MiB.
// `why`, when given, learns the reason of a failure. `text` is untouched unless ok.
ReadResult read_plain_file(const std::filesystem::path& path, std::string& text,
                           std::string* why = nullptr);

// Replaces `path` by a file holding `text`: a temporary file beside it (".<name>.nagiroo-tmp-"
// and six letters or digits; a hidden name keeps its one dot), fsync, rename. Returns the
// reason of a failure, empty when it worked.
std::string replace_file(const std::filesystem::path& path, std::string_view text, mode_t mode);

// The file a rewrite of `path` writes: `path` itself, or the file a chain of symbolic links
// ends at, also when that file does not exist yet. Empty, with the reason in `why`, for a loop.
std::filesystem::path link_target(const std::filesystem::path& path, std::string& why);

// Every rewrite holds posix::FolderLock on the folder of the file it writes, for the whole
// rewrite, so a temporary file found there while holding it belongs to a rewrite that was
// killed. This removes the plain files of this user named as replace_file names the temporary
// files of `file`, and nothing else.
void remove_leftover_temporaries(const std::filesystem::path& file);

}  // namespace nagiroo::linux_entry
