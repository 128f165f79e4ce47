// The main of every GoogleTest program: each test starts under the C.UTF-8 locale whatever
// the caller's is, so no LANGUAGE, LC_ALL or LANG of the shell that runs the suite changes a
// result. A test that wants a language sets it itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

int main(int argc, char** argv) {
  std::vector<std::string> locale_variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view setting = *entry;
    const std::string_view name = setting.substr(0, setting.find('='));
    if (name == "LANGUAGE" || name.starts_with("LC_")) locale_variables.emplace_back(name);
  }
  for (const std::string& name : locale_variables) unsetenv(name.c_str());
  setenv("LANG", "C.UTF-8", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
