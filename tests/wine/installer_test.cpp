// The release's Windows installer under Wine, as a Windows user meets it: msiexec puts
// nagiroo.scr into the system folder, where it runs; Programs and Features lists it once, with
// its version, publisher and icon; a repair puts back a deleted file; a later version replaces
// an earlier one; msiexec /x takes away everything it installed and leaves the user's settings;
// the installer of the other kind of Windows (x86 on 64-bit, x64 on 32-bit) installs nothing.
// Built once per Windows build: NAGIROO_WINDOWS_ARCH is x64 or x86.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace nagiroo::wine_test {
namespace {

namespace fs = std::filesystem;

const std::string kVersion = NAGIROO_VERSION;
const std::string kArch = NAGIROO_WINDOWS_ARCH;
constexpr char kSaverTitle[] = "SAVER Screen";

fs::path release_msi(const std::string& arch = kArch) {
  return fs::path(NAGIROO_RELEASE_DIR) / ("nagiroo-" + kVersion + "-" + arch + ".msi");
}
// The .scr the release's installer and zip hold.
fs::path release_scr() {
  return NAGIROO_RELEASE_SCR;
}

struct Entry {
  std::string key;  // the product code
  std::string version;
  std::string publisher;
  std::string icon;  // a Windows path
};

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(release_msi())) << release_msi() << ": the release_build test makes it";
    session = session_for_this_test();
  }

  // msiexec with these switches, without a user interface.
  int msiexec(std::vector<std::string> args) {
    args.emplace_back("/qn");
    std::string output;
    const int code = session->run("msiexec", args, &output, 120s);
    if (code != 0) std::cout << "msiexec exited " << code << ": " << output << "\n";
    return code;
  }
  int install(const fs::path& msi) { return msiexec({"/i", WineSession::windows_path(msi)}); }

  // The entries of Programs and Features named Nagiroo.
  std::vector<Entry> entries() {
    std::string output;
    session->run("win_probe.exe", {"uninstall-entries", "Nagiroo"}, &output);
    std::vector<Entry> listed;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string kind;
      Entry entry;
      std::getline(fields, kind, '|');
      if (kind != "entry") continue;
      std::getline(fields, entry.key, '|');
      std::getline(fields, entry.version, '|');
      std::getline(fields, entry.publisher, '|');
      std::getline(fields, entry.icon);
      listed.push_back(entry);
    }
    return listed;
  }

  fs::path installed_scr() const { return session->windows_folder() / "system32" / "nagiroo.scr"; }

  // A file under C:\windows of the session, by its Windows path.
  fs::path unix_path(std::string windows_path) const {
    const std::string prefix = "C:\\windows\\";
    if (windows_path.size() < prefix.size() ||
        !std::equal(prefix.begin(), prefix.end(), windows_path.begin(),
                    [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return {};
    }
    windows_path.erase(0, prefix.size());
    for (char& c : windows_path) {
      if (c == '\\') c = '/';
    }
    return session->windows_folder() / windows_path;
  }

  // An installer of `version` holding `scr`, built as the release builds its own.
  fs::path installer_of(const std::string& version, const fs::path& scr) {
    const fs::path msi = session->dir() / ("nagiroo-" + version + "-" + kArch + ".msi");
    const fs::path log = session->dir() / ("build-msi-" + version + ".log");
    const std::string command = "SOURCE_DATE_EPOCH=1 cmake -DVERSION=" + version +
                                " -DARCH=" + kArch + " -DSCR='" + scr.string() + "' -DOUTPUT='" +
                                msi.string() + "' -P '" + NAGIROO_SOURCE_DIR +
                                "/cmake/BuildMsi.cmake' >'" + log.string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << read_file(log);
    return msi;
  }

  std::unique_ptr<WineSession> session;
};

TEST_F(InstallerTest, PutsTheSaverIntoTheSystemFolderWhereItRuns) {
  ASSERT_EQ(install(release_msi()), 0);
  ASSERT_TRUE(fs::exists(installed_scr()));
  EXPECT_EQ(read_file(installed_scr()), read_file(release_scr()));

  session->store_setting("tiko speed", "50");  // a walk-in of 10 seconds
  Process saver = session->start("C:\\windows\\system32\\nagiroo.scr", {"/s"});
  ASSERT_TRUE(session->wait_for_window(kSaverTitle)) << saver.output();
  const std::vector<int> ticks = matching_show_ticks(*session, 0, Surface(800, 600), 2);
  ASSERT_EQ(ticks.size(), 2u) << "screenshots in " << session->dir();
  EXPECT_LT(ticks[0], ticks[1]);
  session->input({"key", "x"});
  EXPECT_EQ(saver.wait_for_exit(10s), 0) << saver.output();
}

TEST_F(InstallerTest, IsListedOnceWithItsVersionPublisherAndIconHoweverOftenItIsInstalled) {
  ASSERT_EQ(install(release_msi()), 0);
  std::vector<Entry> listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, kVersion);
  EXPECT_EQ(listed[0].publisher, "Mopeton");
  const fs::path icon = unix_path(listed[0].icon);
  ASSERT_TRUE(fs::exists(icon)) << "the product's icon: '" << listed[0].icon << "'";
  EXPECT_EQ(read_file(icon), read_file(fs::path(NAGIROO_SOURCE_DIR) / "assets/nagiroo.ico"));

  // The same installer again, and another build of the same version: one product.
  EXPECT_EQ(install(release_msi()), 0);
  const fs::path other_build =
      installer_of(kVersion, windows_build_dir() / "src/platform/win32/nagiroo.scr");
  ASSERT_NE(read_file(other_build), read_file(release_msi())) << "not another build";
  install(other_build);
  listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, kVersion);
  EXPECT_TRUE(fs::exists(installed_scr()));
}

TEST_F(InstallerTest, ARepairPutsBackADeletedFile) {
  ASSERT_EQ(install(release_msi()), 0);
  ASSERT_TRUE(fs::remove(installed_scr()));
  // What msiexec /fa does on Windows: reinstall every feature, every file replaced. Wine's
  // msiexec does not carry out /f (8.0 hands the package's path on where the product code
  // belongs and fails), so the installer is given the same request by its own properties.
  EXPECT_EQ(
      msiexec({"/i", WineSession::windows_path(release_msi()), "REINSTALL=ALL", "REINSTALLMODE=a"}),
      0);
  ASSERT_TRUE(fs::exists(installed_scr()));
  EXPECT_EQ(read_file(installed_scr()), read_file(release_scr()));
  EXPECT_EQ(entries().size(), 1u);
}

TEST_F(InstallerTest, ReplacesAnEarlierVersionInPlaceAndRefusesToGoBack) {
  const fs::path earlier =
      installer_of("0.0.1", windows_build_dir() / "src/platform/win32/nagiroo.scr");
  ASSERT_EQ(install(earlier), 0);
  std::vector<Entry> listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, "0.0.1");
  const std::string earlier_product = listed[0].key;

  ASSERT_EQ(install(release_msi()), 0);
  listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, kVersion);
  EXPECT_NE(listed[0].key, earlier_product);
  EXPECT_EQ(read_file(installed_scr()), read_file(release_scr()));

  EXPECT_NE(install(earlier), 0);
  listed = entries();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].version, kVersion);
  EXPECT_EQ(read_file(installed_scr()), read_file(release_scr()));
}

TEST_F(InstallerTest, UninstallTakesAwayWhatItInstalledAndKeepsTheSettings) {
  ASSERT_EQ(install(release_msi()), 0);
  session->store_setting("tiko speed", "50");
  ASSERT_EQ(entries().size(), 1u);

  EXPECT_EQ(msiexec({"/x", WineSession::windows_path(release_msi())}), 0);
  EXPECT_FALSE(fs::exists(installed_scr()));
  EXPECT_TRUE(entries().empty());
  // Neither the cached package nor the product's icon stays behind.
  const fs::path cache = session->windows_folder() / "Installer";
  if (fs::exists(cache)) {
    for (const auto& file : fs::recursive_directory_iterator(cache)) {
      EXPECT_FALSE(file.is_regular_file()) << file.path() << " left behind";
    }
  }
  EXPECT_EQ(session->stored_settings()["tiko speed"], "50");
}

// The x86 package on a 64-bit Windows stops at its launch condition with a message box that
// sends the user to the x64 one; Windows Installer refuses the x64 package on a 32-bit Windows
// by its platform. Neither leaves a file or an entry.
// msiexec's exit codes, of which a Unix exit status carries the low 8 bits.
constexpr int kInstallFailure = 1603;       // ERROR_INSTALL_FAILURE
constexpr int kPlatformUnsupported = 1633;  // ERROR_INSTALL_PLATFORM_UNSUPPORTED

TEST_F(InstallerTest, TheOtherKindOfWindowsInstallerIsRefusedAndInstallsNothing) {
  const fs::path other = release_msi(NAGIROO_OTHER_WINDOWS_ARCH);
  ASSERT_TRUE(fs::exists(other)) << other;
  if (kArch == "x64") {
    Process installer = session->start("msiexec", {"/i", WineSession::windows_path(other)});
    ASSERT_TRUE(session->wait_for_window("Install Failed")) << installer.output();
    std::string controls;
    session->run("win_probe.exe", {"controls", "Install Failed"}, &controls);
    EXPECT_NE(controls.find("|This is Nagiroo for 32-bit Windows. This Windows is 64-bit: install "
                            "nagiroo-" +
                            kVersion + "-x64.msi instead.\n"),
              std::string::npos)
        << controls;
    session->run("win_probe.exe", {"close", "Install Failed"});
    EXPECT_EQ(installer.wait_for_exit(30s), kInstallFailure & 0xFF) << installer.output();
  } else {
    EXPECT_EQ(msiexec({"/i", WineSession::windows_path(other)}), kPlatformUnsupported & 0xFF);
  }
  EXPECT_FALSE(fs::exists(installed_scr()));
  EXPECT_FALSE(fs::exists(session->windows_folder() / "syswow64" / "nagiroo.scr"));
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace nagiroo::wine_test
