// $HOME, the folder the user's own files are kept in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "program/translation.h"

namespace nagiroo::linux_entry {

struct HomeFolder {
  std::filesystem::path path;  // empty when $HOME names no folder
  std::string problem;         // then what is wrong with it, a statement in the user's language
};

// $HOME when it is an absolute path. Otherwise no path, and the problem: "HOME is not set",
// "HOME is empty" or "HOME is not an absolute path: 'relative/dir'".
inline HomeFolder home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return {{}, tr("HOME is not set")};
  if (home[0] == '\0') return {{}, tr("HOME is empty")};
  if (home[0] != '/') {
    return {{}, fill_in(tr("HOME is not an absolute path: '{home}'"), {{"home", home}})};
  }
  return {home, {}};
}

}  // namespace nagiroo::linux_entry
