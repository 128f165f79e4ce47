// $HOME, the folder the user's own files are kept in.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace nagiroo::linux_entry {

struct HomeFolder {
  std::filesystem::path path;  // empty when $HOME names no folder
  std::string problem;         // then what is wrong with it, in words for the user
};

// $HOME when it is an absolute path. Otherwise no path, and the problem: "HOME is not set",
// "HOME is empty" or "HOME is not an absolute path: 'relative/dir'".
inline HomeFolder home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr) return {{}, "HOME is not set"};
  if (home[0] == '\0') return {{}, "HOME is empty"};
  if (home[0] != '/') return {{}, "HOME is not an absolute path: '" + std::string(home) + "'"};
  return {home, {}};
}

}  // namespace nagiroo::linux_entry
