// The release as `make release` builds it (scripts/build-release), made once by the
// release_build test in work/first: what each of its files holds; that a second build, from a
// copy of the source in another folder and at another time, gives the same bytes; and that
// its Debian package installs and runs on clean Debian 12 and 13 roots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue_file.h"
#include "run_command.h"
#include "web/chromium_session.h"

namespace {

namespace fs = std::filesystem;
using namespace nagiroo::package_test;

const std::string kVersion = NAGIROO_VERSION;
const fs::path kWork = NAGIROO_RELEASE_WORK_DIR;
const fs::path kSource = NAGIROO_SOURCE_DIR;

fs::path first_release() {
  return kWork / "first" / "out";
}
const std::string kDeb = "nagiroo_" + kVersion + "_amd64.deb";
const std::string kMsi = "nagiroo-" + kVersion + "-x64.msi";
const std::string kZip = "nagiroo-" + kVersion + "-windows-x64.zip";
const std::string kMsiX86 = "nagiroo-" + kVersion + "-x86.msi";
const std::string kZipX86 = "nagiroo-" + kVersion + "-windows-x86.zip";

// The two Windows builds of the release and what tells them apart in their downloads.
struct WindowsBuild {
  std::string arch;
  std::string msi, zip;
  std::string system_folder;  // where the installer puts nagiroo.scr
  bool win64_component;
  std::string summary_template;  // the platform Windows Installer checks
  std::string launch_condition;  // "" for none
  std::string bits;              // as the README says it: "64-bit"
  std::uint16_t pe_machine;      // the COFF header's machine of nagiroo.scr
};
void PrintTo(const WindowsBuild& build, std::ostream* out) {
  *out << build.arch;
}
const WindowsBuild kWindowsBuilds[] = {
    {"x64", kMsi, kZip, "System64Folder", true, "x64;1033", "", "64-bit", 0x8664},
    {"x86", kMsiX86, kZipX86, "SystemFolder", false, "Intel;1033", "NOT VersionNT64", "32-bit",
     0x014c},
};
const std::string kWebZip = "nagiroo-" + kVersion + "-web.zip";
const std::string kBuildInfo = "nagiroo-" + kVersion + ".buildinfo";

// A file that cannot be opened gives an empty string and no error, so two missing files compare
// equal. Callers that compare contents need another check that the files exist.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Only the last part of each path is kept and subfolders are not entered. The set makes
// comparisons independent of the order in which the folder lists its entries; a folder that does
// not exist makes the iterator throw.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// "Name: value" lines, as the .buildinfo and msiinfo suminfo write them.
std::map<std::string, std::string> fields_of(const std::string& text) {
  std::map<std::string, std::string> fields;
  for (const std::string& line : lines_of(text)) {
    // The split is at the first colon followed by a space, so a clock time such as 22:13:21 stays
    // whole in the value. Lines that begin with a space, such as the record's package list, are
    // left out, and a repeated name keeps its last value.
    const auto colon = line.find(": ");
    if (colon != std::string::npos && !line.starts_with(" ")) {
      fields[line.substr(0, colon)] = line.substr(colon + 2);
    }
  }
  return fields;
}

// A table of the installer as msiinfo exports it: the rows after the three header lines, by
// their first column.
std::map<std::string, std::vector<std::string>> msi_table(const fs::path& msi,
                                                          const std::string& table) {
  // Tables with streams (Icon, Binary) are written into a folder of the folder msiinfo runs
  // in: that is the temporary one.
  CommandResult exported =
      run({"sh", "-c",
           "cd \"$(mktemp -d)\" && msiinfo export \"$1\" \"$2\" && cd / && rm -rf \"$OLDPWD\"",
           "sh", msi.string(), table});
  // The shell steps are joined with &&, so a failure in any of them shows in this status. It is
  // EXPECT and not ASSERT because gtest's fatal assertions only compile in functions that return
  // void.
  EXPECT_EQ(exported.status, 0) << exported.output;
  std::erase(exported.output, '\r');  // the export's lines end in CRLF
  std::map<std::string, std::vector<std::string>> rows;
  const std::vector<std::string> lines = lines_of(exported.output);
  // Output of three lines or fewer gives an empty map, so callers must look a row up with
  // contains() before they use its columns.
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::vector<std::string> columns;
    std::istringstream cells(lines[i]);
    // An empty cell between two tabs is kept and so holds its column's place: "a", tab, tab, "b"
    // gives three columns. An empty cell at the very end of a line is dropped, so at() on a last
    // column may throw.
    for (std::string cell; std::getline(cells, cell, '\t');) columns.push_back(cell);
    // Rows with the same first column replace one another, so the map is complete only for tables
    // in which that column is unique.
    if (!columns.empty()) rows[columns.front()] = columns;
  }
  return rows;
}

// The time stamp as `date -u` writes it in `format`.
std::string utc_time(const std::string& epoch, const char* format) {
  // stoll throws if the text does not begin with a number, which fails the test that asked for the
  // time.
  const std::time_t seconds = std::stoll(epoch);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  // strftime needs room for the text and its closing NUL. The longer of the formats used here, the
  // one with day and month names, gives 24 characters.
  char text[64];
  std::strftime(text, sizeof text, format, &parts);
  return text;
}

// A value of a build folder's CMake cache ("NAME:TYPE=value"), or "".
std::string cache_value(const fs::path& build, const std::string& name) {
  for (const std::string& line : lines_of(read_bytes(build / "CMakeCache.txt"))) {
    const auto colon = line.find(':');
    const auto equals = line.find('=');
    if (colon != std::string::npos && equals != std::string::npos && colon < equals &&
        line.substr(0, colon) == name) {
      return line.substr(equals + 1);
    }
  }
  return "";
}

// The package that holds a file here, by its name under the merged /usr or its old one.
std::string package_of(const fs::path& file) {
  const std::string name = file.string();
  const std::regex owner_line("([^:, ]+)(:[a-z0-9]+)?: .*");
  for (const std::string& known_as : {name, name.starts_with("/usr/") ? name.substr(4) : name}) {
    const CommandResult search = run({"dpkg-query", "--search", known_as});
    const std::vector<std::string> lines = lines_of(search.output);
    std::smatch owner;
    if (search.status == 0 && !lines.empty() && std::regex_match(lines[0], owner, owner_line)) {
      return owner[1];
    }
  }
  return "(no package holds " + name + ")";
}

// The version of an installed package, or "" where it is not installed.
std::string installed_version(const std::string& package) {
  const CommandResult shown =
      run({"dpkg-query", "--show", "--showformat=${db:Status-Status} ${Version}", package});
  return shown.status == 0 && shown.output.starts_with("installed ") ? shown.output.substr(10) : "";
}

// The fixture for the checks that only read the finished release. gtest makes a new object for
// each test, so each one reads the build record afresh and may change build_info_ without
// affecting the next.
class ReleaseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the bodies can take the release
    // folder for granted.
    ASSERT_TRUE(fs::exists(first_release() / "SHA256SUMS"))
        << "no release in " << first_release() << ": the release_build test makes it";
    build_info_ = fields_of(read_bytes(first_release() / kBuildInfo));
  }
  // The folder this test may unpack into, empty.
  fs::path scratch(const std::string& name) {
    // The folder is emptied before use and not afterwards, so what a test unpacked stays there
    // until its next run. Each caller needs a name of its own, or it would delete another's files.
    const fs::path folder = kWork / "checks" / name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
  }
  // The fields of the .buildinfo by name. Reading one with at() throws if it is missing, while []
  // gives an empty string, which then fails the comparison.
  std::map<std::string, std::string> build_info_;
};

TEST_F(ReleaseFiles, AreTheSixDownloadsTheirChecksumsAndTheBuildRecord) {
  EXPECT_EQ(names_in(first_release()), (std::set<std::string>{kDeb, kMsi, kZip, kMsiX86, kZipX86,
                                                              kWebZip, "SHA256SUMS", kBuildInfo}));
  const CommandResult check =
      run({"sh", "-c",
           "cd " + quoted(first_release().string()) + " && sha256sum --check --strict SHA256SUMS"});
  EXPECT_EQ(check.status, 0) << check.output;
  EXPECT_EQ(check.output, kDeb + ": OK\n" + kMsi + ": OK\n" + kZip + ": OK\n" + kMsiX86 + ": OK\n" +
                              kZipX86 + ": OK\n" + kWebZip + ": OK\n");
}

TEST_F(ReleaseFiles, TheDebianPackageIsLintianCleanAndItsProgramsAndPagesSayTheVersion) {
  const fs::path deb = first_release() / kDeb;
  const CommandResult lintian = run({"lintian", "--info", deb.string()});
  EXPECT_NE(lintian.status, 2) << lintian.output;  // 2: lintian could not check it at all
  // Only errors and warnings fail the test; lintian's other remarks may appear. Checking line by
  // line names each fault by itself.
  for (const std::string& line : lines_of(lintian.output)) {
    EXPECT_FALSE(line.starts_with("E: ") || line.starts_with("W: ")) << line;
  }
  // Asked for a single field, dpkg-deb prints the bare value without the "Version: " in front.
  EXPECT_EQ(run({"dpkg-deb", "--field", deb.string(), "Version"}).output, kVersion + "\n");

  const fs::path unpacked = scratch("deb");
  ASSERT_EQ(run({"dpkg-deb", "--extract", deb.string(), unpacked.string()}).status, 0);
  // The programs run straight from the unpacked tree, without being installed, so they use the
  // shared libraries of this machine.
  for (const std::string program : {"nagiroo", "nagiroo-render"}) {
    const CommandResult version = run({(unpacked / "usr/bin" / program).string(), "--version"});
    EXPECT_EQ(version.status, 0) << program;
    EXPECT_EQ(version.output, program + " " + kVersion + "\n");
  }
  for (const char* page :
       {"usr/share/man/man6/nagiroo.6.gz", "usr/share/man/man1/nagiroo-render.1.gz"}) {
    // LC_ALL=C makes man render in plain ASCII, so that the search for "--version" meets ordinary
    // hyphens whatever the locale of the caller.
    const CommandResult text =
        run({"sh", "-c", "LC_ALL=C MANWIDTH=80 man -l " + quoted((unpacked / page).string())});
    EXPECT_NE(text.output.find("nagiroo " + kVersion), std::string::npos) << page;
    EXPECT_NE(text.output.find("--version"), std::string::npos) << page;
  }
}

class WindowsDownloads : public ReleaseFiles, public ::testing::WithParamInterface<WindowsBuild> {};

TEST_P(WindowsDownloads, TheInstallerHasTheTablesCodesAndTimeOfItsProduct) {
  const WindowsBuild& build = GetParam();
  const fs::path msi = first_release() / build.msi;
  const CommandResult tables = run({"msiinfo", "tables", msi.string()});
  ASSERT_EQ(tables.status, 0) << tables.output;
  const std::vector<std::string> listed = lines_of(tables.output);
  for (const char* table : {"Property", "Directory", "Component", "File", "Feature",
                            "FeatureComponents", "Media", "MsiFileHash", "Icon", "Upgrade",
                            "LaunchCondition", "InstallExecuteSequence", "InstallUISequence"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), table), listed.end())
        << table << " missing from " << tables.output;
  }

  auto property = msi_table(msi, "Property");
  const auto value = [&](const std::string& name) {
    return property.contains(name) ? property[name].at(1) : std::string("(none)");
  };
  EXPECT_EQ(value("ProductName"), "Nagiroo");
  EXPECT_EQ(value("ProductVersion"), kVersion);
  EXPECT_EQ(value("Manufacturer"), "Mopeton");
  EXPECT_EQ(value("ALLUSERS"), "1");  // per machine
  EXPECT_EQ(value("ARPPRODUCTICON"), "nagiroo.ico");
  // The UpgradeCode the WiX source fixes for ever.
  const std::string source = read_bytes(kSource / "packaging/windows/nagiroo.wxs");
  std::smatch upgrade;
  ASSERT_TRUE(std::regex_search(source, upgrade, std::regex("UpgradeCode=\"([-0-9A-F]{36})\"")));
  EXPECT_EQ(value("UpgradeCode"), "{" + upgrade[1].str() + "}");
  const std::regex guid("\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}");
  EXPECT_TRUE(std::regex_match(value("ProductCode"), guid)) << value("ProductCode");
  EXPECT_NE(value("ProductCode"), value("UpgradeCode"));

  // The two packages are two products of one family.
  auto other_property =
      msi_table(first_release() / (build.msi == kMsi ? kMsiX86 : kMsi), "Property");
  EXPECT_NE(value("ProductCode"), other_property["ProductCode"].at(1));

  // nagiroo.scr in the system folder of its Windows: on x64 the 64-bit one, a 64-bit component.
  auto files = msi_table(msi, "File");
  ASSERT_TRUE(files.contains("nagiroo.scr"));
  EXPECT_EQ(files["nagiroo.scr"].at(2), "nagiroo.scr");
  auto components = msi_table(msi, "Component");
  ASSERT_TRUE(components.contains(files["nagiroo.scr"].at(1)));
  const std::vector<std::string> component = components[files["nagiroo.scr"].at(1)];
  EXPECT_EQ(component.at(2), build.system_folder);
  EXPECT_EQ((std::stoi(component.at(3)) & 256) != 0, build.win64_component) << component.at(3);
  // The x86 package refuses a 64-bit Windows, with a message that names the other package;
  // Windows Installer refuses the x64 one on 32-bit Windows by its platform.
  const auto conditions = msi_table(msi, "LaunchCondition");
  if (build.launch_condition.empty()) {
    for (const auto& [condition, row] : conditions) {
      EXPECT_EQ(condition.find("VersionNT"), std::string::npos) << condition;
    }
  } else {
    ASSERT_TRUE(conditions.contains(build.launch_condition));
    EXPECT_NE(conditions.at(build.launch_condition).at(1).find(kMsi), std::string::npos)
        << conditions.at(build.launch_condition).at(1);
  }
  EXPECT_TRUE(msi_table(msi, "Icon").contains("nagiroo.ico"));

  // The package code is the build's own, and its clock the source's time.
  const CommandResult summary = run({"env", "TZ=UTC", "msiinfo", "suminfo", msi.string()});
  const auto info = fields_of(summary.output);
  EXPECT_EQ(info.at("Template"), build.summary_template);
  // Word count: compressed (2), and without "no elevated privileges" (8).
  EXPECT_EQ(std::stoi(info.at("Source")), 2) << info.at("Source");
  const std::string package_code = info.at("Revision number (UUID)");
  EXPECT_TRUE(std::regex_match(package_code, guid)) << package_code;
  EXPECT_NE(package_code, value("ProductCode"));
  const std::string moment = utc_time(build_info_.at("Source-Date-Epoch"), "%a %b %e %H:%M:%S %Y");
  EXPECT_EQ(info.at("Created"), moment);
  EXPECT_EQ(info.at("Last saved"), moment);
}

TEST_P(WindowsDownloads, TheZipHoldsTheInstallersScreenSaverAndAReadmeForItsWindows) {
  const WindowsBuild& build = GetParam();
  const fs::path zip = first_release() / build.zip;
  EXPECT_EQ(run({"unzip", "-Z1", zip.string()}).output, "nagiroo.scr\nREADME.txt\n");
  const CommandResult times = run({"env", "TZ=UTC", "zipinfo", "-T", zip.string()});
  // A zip keeps times in steps of two seconds; zip rounds an odd second up.
  const long long epoch = std::stoll(build_info_.at("Source-Date-Epoch"));
  const std::string stamp = utc_time(std::to_string(epoch + epoch % 2), "%Y%m%d.%H%M%S");
  for (const char* name : {"nagiroo.scr", "README.txt"}) {
    EXPECT_NE(times.output.find(stamp + " " + name), std::string::npos) << times.output;
  }

  const fs::path from_zip = scratch("zip");
  const fs::path from_msi = scratch("msi");
  ASSERT_EQ(run({"unzip", "-q", zip.string(), "-d", from_zip.string()}).status, 0);
  // msiextract writes the icon's stream into the folder it runs in, whatever -C says.
  ASSERT_EQ(run({"sh", "-c", "cd \"$1\" && msiextract -C . \"$2\"", "sh", from_msi.string(),
                 (first_release() / build.msi).string()})
                .status,
            0);
  const std::string scr = read_bytes(from_zip / "nagiroo.scr");
  EXPECT_GT(scr.size(), 100000u);
  EXPECT_EQ(scr, read_bytes(from_msi / "nagiroo.scr")) << "the zip and the installer differ";
  // The PE header's machine: AMD64 or i386.
  ASSERT_GT(scr.size(), 0x40u);
  const auto byte_at = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(scr.at(at)));
  };
  const std::size_t pe = byte_at(0x3c) | byte_at(0x3d) << 8 | byte_at(0x3e) << 16;
  ASSERT_EQ(scr.substr(pe, 4), std::string("PE\0\0", 4));
  EXPECT_EQ(byte_at(pe + 4) | byte_at(pe + 5) << 8, std::size_t{build.pe_machine});

  const std::string readme = read_bytes(from_zip / "README.txt");
  EXPECT_NE(readme.find("Nagiroo " + kVersion + " for Windows (" + build.bits + ")"),
            std::string::npos)
      << readme;
  const std::string other_zip = build.zip == kZip ? kZipX86 : kZip;
  for (const std::string& says :
       {std::string("Install"), std::string("Unblock"), std::string("Run anyway"),
        std::string("SHA256SUMS"), std::string("Software\\Mopeton"), build.msi, other_zip}) {
    EXPECT_NE(readme.find(says), std::string::npos) << says;
  }
  // Every line ends in CRLF, as Notepad wants.
  EXPECT_EQ(std::count(readme.begin(), readme.end(), '\n'),
            static_cast<long>(lines_of(readme).size()));
  for (std::size_t at = readme.find('\n'); at != std::string::npos;
       at = readme.find('\n', at + 1)) {
    ASSERT_TRUE(at > 0 && readme[at - 1] == '\r') << "a bare LF at byte " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsDownloads, ::testing::ValuesIn(kWindowsBuilds),
                         [](const ::testing::TestParamInfo<WindowsBuild>& build) {
                           return build.param.arch;
                         });

TEST_F(ReleaseFiles, TheWebZipHoldsThePageInTheOrderOfItsNames) {
  const fs::path zip = first_release() / kWebZip;
  EXPECT_EQ(run({"unzip", "-Z1", zip.string()}).output,
            "favicon.ico\nindex.html\nmanifest.webmanifest\nnagiroo-192.png\nnagiroo-512.png\n"
            "nagiroo.js\nservice-worker.js\ntexts.js\n");
  const CommandResult listed = run({"env", "TZ=UTC", "zipinfo", "-T", zip.string()});
  const long long epoch = std::stoll(build_info_.at("Source-Date-Epoch"));
  const std::string stamp = utc_time(std::to_string(epoch + epoch % 2), "%Y%m%d.%H%M%S");
  for (const char* name : {"favicon.ico", "index.html", "manifest.webmanifest", "nagiroo-192.png",
                           "nagiroo-512.png", "nagiroo.js", "service-worker.js", "texts.js"}) {
    const std::regex line("-rw-r--r-- .* " + stamp + " " + name);
    EXPECT_TRUE(std::regex_search(listed.output, line)) << name << ":\n" << listed.output;
  }

  const fs::path page = scratch("web");
  ASSERT_EQ(run({"unzip", "-q", zip.string(), "-d", page.string()}).status, 0);
  EXPECT_EQ(read_bytes(page / "index.html"), read_bytes(kSource / "src/platform/web/index.html"));
  EXPECT_EQ(read_bytes(page / "favicon.ico"), read_bytes(kSource / "assets/nagiroo.ico"));
  EXPECT_EQ(read_bytes(page / "manifest.webmanifest"),
            read_bytes(kSource / "src/platform/web/manifest.webmanifest"));
  for (const char* icon : {"nagiroo-192.png", "nagiroo-512.png"}) {
    EXPECT_EQ(read_bytes(page / icon), read_bytes(kSource / "assets" / icon)) << icon;
  }
  // The program is embedded in nagiroo.js, so that the page runs opened as a file: base64 of
  // "\0asm", the start of every WebAssembly module.
  EXPECT_NE(read_bytes(page / "nagiroo.js").find("data:application/octet-stream;base64,AGFzbQ"),
            std::string::npos);
  // The program and its scripts, as the browser fetches them compressed, under 400 KiB.
  const CommandResult gzipped =
      run({"sh", "-c",
           "cat " + quoted((page / "nagiroo.js").string()) + " " +
               quoted((page / "texts.js").string()) + " | gzip -9 | wc -c"});
  EXPECT_LT(std::stoul(gzipped.output), 400u * 1024u) << gzipped.output;
}

// The zip's page, served as a user serves it, runs the saver, and speaks the browser's language.
TEST_F(ReleaseFiles, TheWebZipsPageRunsInTheBrowsersLanguage) {
  const fs::path page = scratch("web-served");
  ASSERT_EQ(run({"unzip", "-q", (first_release() / kWebZip).string(), "-d", page.string()}).status,
            0);
  using nagiroo::webtest::Chromium;
  using nagiroo::webtest::StaticServer;
  // The server is declared before the browser so that it is destroyed after it and the page can be
  // fetched for as long as the browser lives.
  StaticServer server(page);
  Chromium browser(800, 600, "de-DE,de");
  browser.open_page(server.origin() + "/index.html?seed=1&size=640x480&ticks=manual");
  EXPECT_EQ(browser.evaluate("document.documentElement.lang"), "de");
  // The expected word comes from the catalogue itself, so a new translation of "Start" needs no
  // change here.
  const nagiroo::CatalogueFile german = nagiroo::read_catalogue_file(kSource / "po/de.po");
  EXPECT_EQ(browser.evaluate("document.getElementById('start').textContent"),
            german.text_of("Start"));
  // This one is fatal because the step and the canvas size below depend on a saver that has
  // started.
  ASSERT_EQ(browser.evaluate("nagiroo.start()"), true);
  EXPECT_EQ(browser.evaluate("nagiroo.step(100)"), true);
  // The size asked for in the page's address must come back as the canvas's own width and height.
  EXPECT_EQ(browser.evaluate("[nagiroo.canvas.width, nagiroo.canvas.height]"),
            nagiroo::webtest::Json::parse("[640, 480]"));
}

TEST_F(ReleaseFiles, RecordTheSourceAndTheVersionsOfThePackagesThatBuiltThem) {
  EXPECT_EQ(build_info_["Version"], kVersion);
  const CommandResult head = run({"git", "-C", kSource.string(), "rev-parse", "HEAD"});
  if (head.status == 0) {
    EXPECT_TRUE(build_info_["Commit"].starts_with(lines_of(head.output).at(0)))
        << build_info_["Commit"];
    EXPECT_EQ(
        build_info_["Source-Date-Epoch"],
        run({"git", "-C", kSource.string(), "log", "-1", "--format=%ct"}).output.substr(0, 10));
  }
  // " package (= version)," lines: among them the compilers the build ran, the packagers and
  // their tools, each at the version installed here.
  std::map<std::string, std::string> recorded;
  const std::regex entry(" ([a-z0-9][-+.a-z0-9]*) \\(= ([^)]+)\\),?");
  for (const std::string& line : lines_of(read_bytes(first_release() / kBuildInfo))) {
    std::smatch match;
    if (std::regex_match(line, match, entry)) recorded[match[1]] = match[2];
  }
  // Each entry: the names a package has in Debian 12 and 13, the one installed here expected.
  std::vector<std::vector<std::string>> expected{{"binutils-x86-64-linux-gnu"},
                                                 {"binutils-mingw-w64-x86-64"},
                                                 {"mingw-w64-x86-64-dev"},
                                                 {"binutils-mingw-w64-i686"},
                                                 {"mingw-w64-i686-dev"},
                                                 {"cmake"},
                                                 {"ninja-build"},
                                                 {"dpkg-dev"},
                                                 {"wixl"},
                                                 {"msitools"},
                                                 {"libmsi-1.0-0", "libmsi0"},
                                                 {"libgcab-1.0-0"},
                                                 {"faketime"},
                                                 {"libfaketime"},
                                                 {"zip"},
                                                 {"libpng-dev"},
                                                 {"libx11-dev"},
                                                 {"libc6-dev"},
                                                 {"emscripten"},
                                                 {"binaryen"},
                                                 {"nodejs"},
                                                 {"node-acorn"}};
  // The C++ compilers the build's CMake caches name, by the package of their file.
  for (const char* build : {"linux", "windows", "windows-x86"}) {
    const std::string compiler = cache_value(kWork / "first/build" / build, "CMAKE_CXX_COMPILER");
    ASSERT_FALSE(compiler.empty()) << build;
    expected.push_back({package_of(fs::canonical(compiler))});
  }
  // The page's clang, lld and llvm: those the emscripten package depends on.
  const CommandResult emscripten =
      run({"dpkg-query", "--show", "--showformat=${Depends}", "emscripten"});
  const std::string emscripten_depends = emscripten.output;
  for (const char* llvm_part : {"clang", "lld", "llvm"}) {
    std::smatch versioned;
    ASSERT_TRUE(
        std::regex_search(emscripten_depends, versioned,
                          std::regex("(^|[ ,|])(" + std::string(llvm_part) + "-[0-9]+)\\b")))
        << emscripten_depends;
    expected.push_back({versioned[2]});
  }
  for (const std::vector<std::string>& names : expected) {
    const auto installed_name =
        std::find_if(names.begin(), names.end(),
                     [](const std::string& name) { return !installed_version(name).empty(); });
    ASSERT_NE(installed_name, names.end()) << names.front() << " is not installed here";
    EXPECT_TRUE(recorded.contains(*installed_name)) << *installed_name << " not recorded";
    EXPECT_EQ(recorded[*installed_name], installed_version(*installed_name)) << *installed_name;
  }
}

// The tree git knows (tracked files as they are now, and new files not ignored), copied.
void copy_source(const fs::path& to) {
  // The function returns void so that it can use ASSERT. That only ends this function, so the
  // caller has to check for a fatal failure itself.
  const CommandResult files = run({"git", "-C", kSource.string(), "ls-files", "--cached",
                                   "--others", "--exclude-standard", "--deduplicate"});
  ASSERT_EQ(files.status, 0) << "the source is no git checkout: " << files.output;
  for (const std::string& name : lines_of(files.output)) {
    const fs::path from = kSource / name;
    // symlink_status looks at the link and not at its target, so a link that points nowhere is
    // still copied.
    if (!fs::exists(fs::symlink_status(from))) continue;  // deleted, not yet committed
    fs::create_directories((to / name).parent_path());
    // Links are handled first because copy_file would follow one and leave a plain copy of its
    // target.
    if (fs::is_symlink(from)) {
      fs::copy_symlink(from, to / name);
    } else {
      fs::copy_file(from, to / name);
      // The modes go along so that scripts/build-release can be executed from the copy.
      fs::permissions(to / name, fs::status(from).permissions());
    }
  }
}

TEST(Reproducible, ASecondBuildInAnotherFolderGivesTheSameBytes) {
  const fs::path first = first_release();
  ASSERT_TRUE(fs::exists(first / kBuildInfo)) << "the release_build test makes " << first;
  const fs::path second = kWork / "second";
  fs::remove_all(second);
  // Without this wrapper a failed copy would be recorded, but the test would go on and build from
  // an incomplete tree.
  ASSERT_NO_FATAL_FAILURE(copy_source(second / "source"));
  // The copy is no checkout: the source's time and commit as the first build recorded them.
  const auto info = fields_of(read_bytes(first / kBuildInfo));
  const CommandResult build = run({"env", "SOURCE_DATE_EPOCH=" + info.at("Source-Date-Epoch"),
                                   "NAGIROO_SOURCE_COMMIT=" + info.at("Commit"),
                                   (second / "source/scripts/build-release").string(),
                                   (second / "out").string(), (second / "build").string()});
  ASSERT_EQ(build.status, 0) << build.output;

  // This finds files that only the second build made; the loop below goes through the names of the
  // first and would not see them.
  EXPECT_EQ(names_in(second / "out"), names_in(first));
  std::vector<std::string> differing;
  for (const std::string& name : names_in(first)) {
    // A file missing from the second build reads as empty and so counts as differing.
    if (read_bytes(first / name) != read_bytes(second / "out" / name)) differing.push_back(name);
  }
  for (const std::string& name : differing) {
    // The failure is not fatal, so every file that differs is reported with its own comparison.
    ADD_FAILURE() << name << " differs between the two builds";
    const fs::path a = first / name;
    const fs::path b = second / "out" / name;
    // diffoscope's report is cut to 200 lines. Without it cmp gives the first difference, and cmp
    // -l, which prints one line per differing byte, is counted by wc.
    const CommandResult shown =
        run({"sh", "-c",
             "if command -v diffoscope >/dev/null; then diffoscope --text - " + quoted(a.string()) +
                 " " + quoted(b.string()) +
                 " | head -n 200; else echo 'diffoscope is not installed; cmp says:'; cmp " +
                 quoted(a.string()) + " " + quoted(b.string()) + "; cmp -l " + quoted(a.string()) +
                 " " + quoted(b.string()) + " | wc -l | sed 's/$/ bytes differ/'; fi"});
    std::cout << shown.output << "\n";
  }
  // When something differs, the second build stays on disk, where it can be compared by hand until
  // the next run removes it.
  if (differing.empty()) fs::remove_all(second);
}

// A Debian release a clean root is made of.
struct Suite {
  std::string codename;
  int number;
};
void PrintTo(const Suite& suite, std::ostream* out) {
  *out << "Debian " << suite.number << " (" << suite.codename << ")";
}

// "ID=value" lines of /etc/os-release, without quotes.
std::map<std::string, std::string> os_release() {
  std::map<std::string, std::string> fields;
  for (const std::string& line : lines_of(read_bytes("/etc/os-release"))) {
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string value = line.substr(equals + 1);
    std::erase(value, '"');
    fields[line.substr(0, equals)] = value;
  }
  return fields;
}

// This machine's apt source files that name its own Debian release, with that release's name
// (and its -updates and -security) changed to `suite`: a root made from them comes from the
// mirrors this machine uses. Each is written into `folder` under its own file name.
std::vector<std::string> sources_for(const std::string& suite, const fs::path& folder) {
  const std::string own = os_release()["VERSION_CODENAME"];
  if (own.empty()) return {};
  std::vector<fs::path> candidates{"/etc/apt/sources.list"};
  if (fs::exists("/etc/apt/sources.list.d")) {
    for (const auto& entry : fs::directory_iterator("/etc/apt/sources.list.d")) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".list" || extension == ".sources") candidates.push_back(entry.path());
    }
  }
  std::sort(candidates.begin() + 1, candidates.end());
  std::vector<std::string> sources;
  const std::regex names_own("(\\s)" + own + "(-[a-z]+)?(?=\\s|$)");
  for (const fs::path& file : candidates) {
    if (!fs::is_regular_file(file)) continue;
    const std::string text = read_bytes(file);
    if (!std::regex_search(text, names_own)) continue;
    const fs::path written = folder / file.filename();
    std::ofstream(written) << std::regex_replace(text, names_own, "$1" + suite + "$2");
    sources.push_back(written.string());
  }
  return sources;
}

// The version relation of one alternative of a Depends clause ("libc6 (>= 2.34)") holds for
// `version`, as dpkg compares them.
bool relation_holds(const std::string& relation, const std::string& version) {
  std::smatch parts;
  if (!std::regex_search(relation, parts, std::regex("\\((<<|<=|=|>=|>>) *([^)]+)\\)"))) {
    return true;  // no version asked for
  }
  return run({"dpkg", "--compare-versions", version, parts[1], parts[2]}).status == 0;
}

// The clauses of the package's Depends that no package installed by that very name satisfies:
// what only another package's Provides (a transitional name) holds up. `installed` has
// "package version" lines.
std::vector<std::string> clauses_held_only_by_provides(const std::string& depends,
                                                       const std::string& installed) {
  std::map<std::string, std::string> versions;
  for (const std::string& line : lines_of(installed)) {
    std::istringstream words(line);
    std::string name, version;
    if (words >> name >> version) versions[name.substr(0, name.find(':'))] = version;
  }
  std::vector<std::string> unheld;
  std::istringstream clauses(depends);
  for (std::string clause; std::getline(clauses, clause, ',');) {
    bool held = false;
    std::istringstream alternatives(clause);
    for (std::string alternative; !held && std::getline(alternatives, alternative, '|');) {
      std::istringstream words(alternative);
      std::string name;
      words >> name;
      name = name.substr(0, name.find(':'));
      held = versions.contains(name) && relation_holds(alternative, versions[name]);
    }
    clause.erase(0, clause.find_first_not_of(" \n"));
    if (!held && !clause.empty()) unheld.push_back(clause);
  }
  return unheld;
}

// The release's Debian package on a clean root of each Debian release, made by mmdebstrap
// from this machine's mirrors: apt installs it with every dependency by the name that release
// gives it, and its programs run. A package built on a newer Debian than the root's is for
// that one and later: there apt must refuse it for a dependency it cannot meet, rather than
// install a program that cannot start.
class CleanDebian : public ::testing::TestWithParam<Suite> {};

TEST_P(CleanDebian, ThePackageInstallsByTheRealNamesOfItsDependenciesAndItsProgramsRun) {
  const Suite& suite = GetParam();
  const std::string debian = "Debian " + std::to_string(suite.number) + " (" + suite.codename + ")";
  const fs::path deb = first_release() / kDeb;
  ASSERT_TRUE(fs::exists(deb)) << "the release_build test makes " << deb;
  if (run({"sh", "-c", "command -v mmdebstrap"}).status != 0) {
    GTEST_SKIP() << "NOT TESTED: mmdebstrap is not installed, so no clean " << debian
                 << " root can be made (scripts/install-deps test installs it)";
  }
  const fs::path dir = kWork / "clean-debian" / suite.codename;
  fs::remove_all(dir);
  fs::create_directories(dir / "sources");
  const std::vector<std::string> sources = sources_for(suite.codename, dir / "sources");
  if (sources.empty()) {
    GTEST_SKIP() << "NOT TESTED: no apt source of this machine names its own Debian release, so "
                    "no clean "
                 << debian << " root can be made from its mirrors";
  }
  const std::string inside = "/tmp/" + kDeb;
  const auto into = [&](const char* name) { return quoted((dir / name).string()); };
  const std::string if_installed = "[ ! -e " + into("installed") + " ] || ";
  // The root lives in a folder of mmdebstrap's own, removed when it ends (--format=null); the
  // hooks run in it once it holds apt (as root, "$1" is its path here), the first leaving a
  // mark that it could be made, the install one that apt took the package.
  std::vector<std::string> command{
      "mmdebstrap", "--variant=apt", "--mode=auto", "--format=null",
      // A mirror kept at one moment (a snapshot) makes a root too.
      "--aptopt=Acquire::Check-Valid-Until \"false\"",
      "--customize-hook=touch " + into("root-made"),
      "--customize-hook=copy-in " + quoted(deb.string()) + " /tmp",
      "--customize-hook=chroot \"$1\" env DEBIAN_FRONTEND=noninteractive apt-get install --yes " +
          inside + " >" + into("apt.log") + " 2>&1 && touch " + into("installed") + " || true",
      "--customize-hook=" + if_installed +
          "chroot \"$1\" dpkg-query --show --showformat='${Package} ${Version} "
          "${db:Status-Status}\\n' | awk '$3 == \"installed\"' >" +
          into("installed-packages"),
      "--customize-hook=" + if_installed + "chroot \"$1\" nagiroo --version >" +
          into("nagiroo-version"),
      "--customize-hook=" + if_installed + "chroot \"$1\" nagiroo-render --version >" +
          into("render-version"),
      "--customize-hook=" + if_installed +
          "{ chroot \"$1\" nagiroo-render --ticks 10 --gif /tmp/ten.gif && cp \"$1/tmp/ten.gif\" " +
          quoted(dir.string()) + "; }",
      suite.codename, "-"};
  command.insert(command.end(), sources.begin(), sources.end());
  std::string shell;
  for (const std::string& word : command) shell += quoted(word) + " ";
  const CommandResult made = run({"sh", "-c", shell + ">" + into("mmdebstrap.log") + " 2>&1"});
  const auto tail_of = [](const std::string& log) {
    return log.substr(log.size() > 4000 ? log.size() - 4000 : 0);
  };
  const std::string log = tail_of(read_bytes(dir / "mmdebstrap.log"));
  if (made.status != 0 && !fs::exists(dir / "root-made")) {
    GTEST_SKIP() << "NOT TESTED: no clean " << debian
                 << " root could be made from this machine's mirrors; mmdebstrap said:\n"
                 << log;
  }
  ASSERT_EQ(made.status, 0) << log;
  const std::string apt_log = tail_of(read_bytes(dir / "apt.log"));
  const std::string depends = run({"dpkg-deb", "--field", deb.string(), "Depends"}).output;

  // This machine's Debian built the package; sid has no number and is the newest.
  const std::map<std::string, std::string> here = os_release();
  const int built_on = here.contains("VERSION_ID") ? std::stoi(here.at("VERSION_ID")) : 1000;
  if (built_on > suite.number) {
    EXPECT_FALSE(fs::exists(dir / "installed"))
        << "apt installed a package built on Debian " << built_on << " on " << debian;
    EXPECT_NE(apt_log.find("nagiroo : Depends: "), std::string::npos) << apt_log;
    std::cout << "The package built on Debian " << built_on << " is for it and later: apt on "
              << debian << " refuses it, as it should:\n"
              << apt_log.substr(apt_log.find("nagiroo : Depends: ") == std::string::npos
                                    ? 0
                                    : apt_log.find("nagiroo : Depends: "))
              << "\n";
    return;
  }
  ASSERT_TRUE(fs::exists(dir / "installed")) << apt_log;
  EXPECT_EQ(clauses_held_only_by_provides(depends, read_bytes(dir / "installed-packages")),
            std::vector<std::string>{})
      << "Depends: " << depends;
  EXPECT_EQ(read_bytes(dir / "nagiroo-version"), "nagiroo " + kVersion + "\n");
  EXPECT_EQ(read_bytes(dir / "render-version"), "nagiroo-render " + kVersion + "\n");
  const std::string gif = read_bytes(dir / "ten.gif");
  EXPECT_TRUE(gif.starts_with("GIF89a")) << gif.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Debian, CleanDebian,
                         ::testing::Values(Suite{"bookworm", 12}, Suite{"trixie", 13}),
                         [](const ::testing::TestParamInfo<Suite>& suite) {
                           return suite.param.codename;
                         });

}  // namespace
