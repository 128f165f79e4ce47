// The Linux settings file under faults: whatever state it is in, loading gives the stored value
// or the default for each key and says nothing; a save that cannot complete, or that is killed
// half-way, leaves a file that reads as all three old values or all three new ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "reliability/child_process.h"

namespace nagiroo::reliability {
namespace {

namespace fs = std::filesystem;

const std::string kProbe = NAGIROO_SETTINGS_PROBE;
const std::string kDefaults = "mouse_mode=0 speed=20 background_mode=0 timer=20\n";
const std::string kOldFile = "[Option]\nmouse mode=1\ntiko speed=35\nkage mode=2\n";
const std::string kOldValues = "mouse_mode=1 speed=35 background_mode=2 timer=35\n";
// The file FolderLock locks a folder with.
const std::string kLockFile = ".nagiroo-lock";
// What save_command stores.
const std::string kNewValues = "mouse_mode=0 speed=150 background_mode=1 timer=150\n";

fs::path app_folder(const Scratch& home) {
  return home.path() / "Mopeton";
}
fs::path settings_path(const Scratch& home) {
  return app_folder(home) / "settings.ini";
}

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Files beside the settings file that a save left behind.
std::vector<std::string> leftovers(const Scratch& home) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(app_folder(home), ec)) {
    if (entry.path().filename() != "settings.ini") names.push_back(entry.path().filename());
  }
  return names;
}

ChildResult load(const Scratch& home, bool as_nobody = false) {
  std::vector<std::string> argv{kProbe};
  if (as_nobody) argv.push_back("--as-nobody");
  argv.insert(argv.end(), {home.path().string(), "load"});
  return run_child(argv, home.path());
}

std::vector<std::string> save_command(const Scratch& home, bool as_nobody = false) {
  std::vector<std::string> argv{kProbe};
  if (as_nobody) argv.push_back("--as-nobody");
  argv.insert(argv.end(), {home.path().string(), "save", "0", "150", "1"});
  return argv;
}

// strace in front of a command. LeakSanitizer cannot run under a tracer, so it is switched off
// for the traced program when the tests are built with the sanitizers.
std::vector<std::string> traced(const std::vector<std::string>& faults) {
  std::vector<std::string> argv{"env",      "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o",
                                "/dev/null"};
  for (const std::string& fault : faults) argv.push_back("-einject=" + fault);
  return argv;
}

// AddressSanitizer writes to a pipe of its own while it starts, so a write fault injected by
// strace would hit the sanitizer instead of the save.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kWriteFaultsReachTheSave = false;
#else
constexpr bool kWriteFaultsReachTheSave = true;
#endif

bool strace_works() {
  Scratch scratch;
  return run_child({"strace", "-o", "/dev/null", "true"}, scratch.path()).exit_code == 0;
}

// ---- Loading whatever is there ----

struct LoadCase {
  const char* name;
  std::function<void(const Scratch&)> prepare;
  std::string expected;
  bool as_nobody = false;
};

std::vector<LoadCase> load_cases() {
  const auto file = [](std::string text) {
    return [text](const Scratch& home) { write_file(settings_path(home), text); };
  };
  return {
      {"no_folder", [](const Scratch&) {}, kDefaults},
      {"empty_file", file(""), kDefaults},
      {"all_three", file(kOldFile), kOldValues},
      {"crlf_lines", file("[Option]\r\nmouse mode=1\r\ntiko speed=35\r\nkage mode=2\r\n"),
       kOldValues},
      {"only_some_keys", file("[Option]\ntiko speed=50\n"),
       "mouse_mode=0 speed=50 background_mode=0 timer=50\n"},
      {"truncated_in_a_key", file("[Option]\nmouse mode=1\ntiko sp"),
       "mouse_mode=1 speed=20 background_mode=0 timer=20\n"},
      {"truncated_in_a_value", file("[Option]\nkage mode=2\ntiko speed=3"),
       "mouse_mode=0 speed=3 background_mode=2 timer=3\n"},
      {"truncated_in_the_header", file("[Opt"), kDefaults},
      {"garbage_bytes", file(std::string("\x89\x00\xff[Option\x00]\nmouse mode=\x01\n\xfe", 22)),
       kDefaults},
      {"words_for_numbers", file("[Option]\nmouse mode=yes\ntiko speed=fast\nkage mode=two\n"),
       kDefaults},
      {"numbers_with_junk", file("[Option]\nmouse mode=1x\ntiko speed=35 ms\nkage mode=+2\n"),
       kDefaults},
      {"beyond_16_bits", file("[Option]\nmouse mode=65536\ntiko speed=99999\nkage mode=-32769\n"),
       kDefaults},
      {"speed_zero_keeps_the_timer_going", file("[Option]\ntiko speed=0\n"),
       "mouse_mode=0 speed=0 background_mode=0 timer=20\n"},
      {"speed_negative_keeps_the_timer_going", file("[Option]\ntiko speed=-5\n"),
       "mouse_mode=0 speed=-5 background_mode=0 timer=20\n"},
      {"outside_the_dialog_range_kept",
       file("[Option]\nmouse mode=7\ntiko speed=5000\nkage mode=-1\n"),
       "mouse_mode=7 speed=5000 background_mode=-1 timer=5000\n"},
      {"huge_file",
       [](const Scratch& home) {
         write_file(settings_path(home), std::string(8 << 20, 'x') + "\n[Option]\ntiko speed=44\n");
       },
       "mouse_mode=0 speed=44 background_mode=0 timer=44\n"},
      {"file_is_a_folder", [](const Scratch& home) { fs::create_directories(settings_path(home)); },
       kDefaults},
      {"folder_is_a_file", [](const Scratch& home) { write_file(app_folder(home), kOldFile); },
       kDefaults},
      {"symbolic_link_loop",
       [](const Scratch& home) {
         fs::create_directories(app_folder(home));
         fs::create_symlink("settings.ini", settings_path(home));
       },
       kDefaults},
      {"dangling_symbolic_link",
       [](const Scratch& home) {
         fs::create_directories(app_folder(home));
         fs::create_symlink(home.path() / "nowhere", settings_path(home));
       },
       kDefaults},
      {"named_pipe_with_no_writer",
       [](const Scratch& home) {
         fs::create_directories(app_folder(home));
         mkfifo(settings_path(home).c_str(), 0644);
       },
       kDefaults},
      {"link_to_an_endless_device",
       [](const Scratch& home) {
         fs::create_directories(app_folder(home));
         fs::create_symlink("/dev/zero", settings_path(home));
       },
       kDefaults},
      {"unreadable_file",
       [](const Scratch& home) {
         write_file(settings_path(home), kOldFile);
         chmod(settings_path(home).c_str(), 0);
       },
       kDefaults, true},
      {"unreadable_folder",
       [](const Scratch& home) {
         write_file(settings_path(home), kOldFile);
         chmod(app_folder(home).c_str(), 0);
       },
       kDefaults, true},
  };
}

class SettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoad, GivesStoredValuesOrDefaultsSilently) {
  const LoadCase& c = GetParam();
  Scratch home;
  c.prepare(home);
  std::error_code ec;
  const bool plain_file = !c.as_nobody && fs::is_regular_file(settings_path(home), ec);
  const std::string before = plain_file ? slurp(settings_path(home)) : "";
  const ChildResult result = load(home, c.as_nobody);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, c.expected);
  EXPECT_EQ(result.err, "");
  if (plain_file) {
    EXPECT_EQ(slurp(settings_path(home)), before) << "loading changed the file";
  }
}

INSTANTIATE_TEST_SUITE_P(States, SettingsLoad, ::testing::ValuesIn(load_cases()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// ---- Saves that cannot complete ----

struct RefusedSave {
  const char* name;
  std::function<void(const Scratch&)> prepare;  // after the old file is written
  std::vector<std::string> strace_faults;       // strace -e inject=... rules, if any
  bool as_nobody = false;
  bool completes = false;  // the fault misses the save, which stores all three
};

std::vector<RefusedSave> refused_saves() {
  return {
      {"folder_not_writable",
       [](const Scratch& home) { chmod(app_folder(home).c_str(), 0555); },
       {},
       true},
      {"disk_full_while_writing", [](const Scratch&) {}, {"write:error=ENOSPC"}},
      // A save is one write of the whole file, so a disk that fills only after it misses it.
      {"disk_full_after_the_first_write",
       [](const Scratch&) {},
       {"write:error=ENOSPC:when=2+"},
       false,
       true},
      {"flush_to_disk_fails", [](const Scratch&) {}, {"fsync:error=EIO"}},
      {"rename_fails", [](const Scratch&) {}, {"rename:error=EACCES"}},
      {"temporary_file_cannot_be_prepared", [](const Scratch&) {}, {"fchmod:error=EPERM"}},
  };
}

class SettingsRefusedSave : public ::testing::TestWithParam<RefusedSave> {};

TEST_P(SettingsRefusedSave, ReportsFailureAndKeepsTheOldValues) {
  const RefusedSave& c = GetParam();
  if (!c.strace_faults.empty() && !strace_works()) GTEST_SKIP() << "strace cannot trace here";
  Scratch home;
  write_file(settings_path(home), kOldFile);
  c.prepare(home);

  if (!kWriteFaultsReachTheSave && !c.strace_faults.empty() &&
      c.strace_faults[0].starts_with("write:"))
    GTEST_SKIP() << "the sanitizer runtime's own writes would take the fault";
  std::vector<std::string> argv;
  if (!c.strace_faults.empty()) argv = traced(c.strace_faults);
  for (const std::string& a : save_command(home, c.as_nobody)) argv.push_back(a);
  const ChildResult result = run_child(argv, home.path());
  chmod(app_folder(home).c_str(), 0755);

  EXPECT_EQ(result.err, "");
  EXPECT_EQ(leftovers(home), std::vector<std::string>{}) << "temporary files left behind";
  if (c.completes) {
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(load(home).out, kNewValues);
    return;
  }
  EXPECT_EQ(result.exit_code, 1) << result.out;
  // The store says which file and why (unless the fault takes the probe's own writes too).
  if (c.strace_faults.empty() || !c.strace_faults[0].starts_with("write:")) {
    EXPECT_EQ(result.out.rfind("not saved: " + settings_path(home).string() + ": ", 0), 0u)
        << result.out;
    EXPECT_GT(result.out.size(), ("not saved: " + settings_path(home).string() + ": \n").size());
  }
  EXPECT_EQ(slurp(settings_path(home)), kOldFile) << "a refused save changed the file";
}

INSTANTIATE_TEST_SUITE_P(Faults, SettingsRefusedSave, ::testing::ValuesIn(refused_saves()),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

// The dialog's OK into the settings file, the store the X11 and Wayland hosts give the dialog:
// the three values are one rename, so a rename that fails leaves all three old and says which
// file and why, and a fault on a later rename misses the save.
struct GroupSaveCase {
  const char* name;
  const char* rename_fault;  // strace -e inject=rename:... rule
  bool completes;
};

class SettingsGroupSave : public ::testing::TestWithParam<GroupSaveCase> {};

TEST_P(SettingsGroupSave, StoresAllThreeOrNone) {
  const GroupSaveCase& c = GetParam();
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  Scratch home;
  write_file(settings_path(home), kOldFile);
  std::vector<std::string> argv = traced({c.rename_fault});
  for (const std::string& a : save_command(home)) argv.push_back(a);
  const ChildResult result = run_child(argv, home.path());

  EXPECT_EQ(result.err, "");
  EXPECT_EQ(leftovers(home), std::vector<std::string>{}) << "temporary files left behind";
  if (c.completes) {
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_EQ(load(home).out, kNewValues);
    return;
  }
  EXPECT_EQ(result.exit_code, 1) << result.out;
  EXPECT_EQ(result.out, "not saved: " + settings_path(home).string() + ": Input/output error\n");
  EXPECT_EQ(slurp(settings_path(home)), kOldFile) << "a refused save changed the file";
}

INSTANTIATE_TEST_SUITE_P(
    Renames, SettingsGroupSave,
    ::testing::Values(GroupSaveCase{"first_rename_fails", "rename:error=EIO:when=1", false},
                      GroupSaveCase{"second_rename_fails", "rename:error=EIO:when=2", true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

// A settings path that is not a plain file: saving must neither hang on it nor replace it.
TEST(SettingsSpecialFile, SaveRefusesANamedPipeAndADeviceAndLeavesThem) {
  struct Special {
    const char* name;
    std::function<void(const fs::path&)> make;
    std::function<bool(const fs::path&)> still_there;
    std::function<bool(const Scratch&)> usable = [](const Scratch&) { return true; };
  };
  // A copy of /dev/null's device node in the scratch folder: a save that took it for a file
  // would replace it, as it would replace /dev/null itself when run as root.
  const auto null_node = [](const Scratch& home) { return home.path() / "null-node"; };
  const std::vector<Special> specials{
      {"named pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0644); },
       [](const fs::path& p) { return fs::is_fifo(p); }},
      {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
       [](const fs::path& p) {
         return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero" &&
                fs::is_character_file("/dev/zero");
       }},
      {"link to a device that reads as empty",
       [&](const fs::path& p) {
         fs::create_symlink(p.parent_path().parent_path() / "null-node", p);
       },
       [](const fs::path& p) { return fs::is_character_file(fs::canonical(p)); },
       [&](const Scratch& home) {
         return mknod(null_node(home).c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;
       }},
  };
  for (const Special& special : specials) {
    Scratch home;
    if (!special.usable(home)) continue;
    fs::create_directories(app_folder(home));
    special.make(settings_path(home));
    const ChildResult result = run_child(save_command(home), home.path());
    EXPECT_EQ(result.exit_code, 1) << special.name << ": " << result.err;
    EXPECT_TRUE(special.still_there(settings_path(home))) << special.name;
    EXPECT_EQ(leftovers(home), std::vector<std::string>{}) << special.name;
  }
}

// ---- Saves killed half-way ----

// The three keys go into the file in one rename: a save killed there leaves all three old.
// Its temporary file stays behind until the next save, which removes it.
TEST(SettingsKilledSave, KillAtTheRenameLeavesTheOldFileAndTheNextSaveTidiesUp) {
  if (!strace_works()) GTEST_SKIP() << "strace cannot trace here";
  Scratch home;
  write_file(settings_path(home), kOldFile);
  std::vector<std::string> argv = traced({"rename:signal=SIGKILL:when=1"});
  for (const std::string& a : save_command(home)) argv.push_back(a);
  const ChildResult killed = run_child(argv, home.path());
  EXPECT_NE(killed.exit_code, 0) << "the save was not killed at its rename";
  EXPECT_EQ(load(home).out, kOldValues);
  // It held the folder's lock, whose file stays too.
  std::vector<std::string> left = leftovers(home);
  std::sort(left.begin(), left.end());
  ASSERT_EQ(left.size(), 2u) << "the killed save left no temporary file";
  EXPECT_EQ(left[0], kLockFile);
  EXPECT_TRUE(left[1].starts_with(".settings.ini.nagiroo-tmp-")) << left[1];

  const ChildResult saved = run_child(save_command(home), home.path());
  EXPECT_EQ(saved.exit_code, 0) << saved.out;
  EXPECT_EQ(load(home).out, kNewValues);
  EXPECT_EQ(leftovers(home), std::vector<std::string>{});
}

// The folder's lock is a file only this user can open. Holding the folder itself open and
// locked, as anyone who can read it could, neither holds up a save nor keeps it from removing
// what a killed save left; a lock file that is not this user's is refused and said, and the save
// goes on without that tidy.
TEST(SettingsLock, AReaderOfTheFolderNeitherHoldsUpTheSaveNorKeepsItsTidyAway) {
  Scratch home;
  write_file(settings_path(home), kOldFile);
  write_file(app_folder(home) / ".settings.ini.nagiroo-tmp-a1B2c3", "left by a killed save");
  const int reader = ::open(app_folder(home).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_EQ(::flock(reader, LOCK_EX | LOCK_NB), 0);
  const auto start = std::chrono::steady_clock::now();
  const ChildResult saved = run_child(save_command(home), home.path());
  const auto took = std::chrono::steady_clock::now() - start;
  ::close(reader);
  EXPECT_EQ(saved.exit_code, 0) << saved.out;
  EXPECT_EQ(saved.err, "");
  EXPECT_LT(took, std::chrono::seconds(2)) << "the save waited for the reader's lock";
  EXPECT_EQ(load(home).out, kNewValues);
  EXPECT_EQ(leftovers(home), std::vector<std::string>{});
}

TEST(SettingsLock, ALockFileNotOursIsSaidAndTheSaveGoesOnWithoutItsTidy) {
  Scratch home;
  write_file(settings_path(home), kOldFile);
  write_file(app_folder(home) / ".settings.ini.nagiroo-tmp-a1B2c3", "left by a killed save");
  fs::create_symlink("settings.ini", app_folder(home) / kLockFile);
  const ChildResult saved = run_child(save_command(home), home.path());
  EXPECT_EQ(saved.exit_code, 0) << saved.out;
  const fs::path lock = app_folder(home) / kLockFile;
  EXPECT_EQ(saved.err, "nagiroo_settings_probe: cannot lock " + app_folder(home).string() + ": " +
                           lock.string() +
                           " is not a plain file of this user's; leftover temporary files there "
                           "were not removed\n");
  EXPECT_EQ(load(home).out, kNewValues);
  EXPECT_TRUE(fs::is_symlink(lock)) << "the link was replaced";
  std::vector<std::string> now = leftovers(home);
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, (std::vector<std::string>{kLockFile, ".settings.ini.nagiroo-tmp-a1B2c3"}));
}

// A save removes only its own temporary file: ".settings.ini.nagiroo-tmp-" and six letters or
// digits, a plain file of this user. Anything else beside it stays, also names a user gives a
// copy of it (a date, six letters).
TEST(SettingsKilledSave, TidyingUpLeavesEveryOtherFile) {
  Scratch home;
  write_file(settings_path(home), kOldFile);
  const std::vector<std::string> own{".settings.ini.nagiroo-tmp-a1B2c3",
                                     ".settings.ini.nagiroo-tmp-ZZZZZZ"};
  const std::vector<std::string> others{"settings.ini.bak",
                                        "settings.ini.201224",
                                        "settings.ini.a1B2c3",
                                        "settings.ini.ZZZZZZ",
                                        "settings.ini.1234567",
                                        "settings.ini.12345",
                                        "settings.ini.ab-123",
                                        "xsettings.ini.abc123",
                                        "settings.ini.XXXXXX.old",
                                        ".settings.ini.nagiroo-tmp-12345",
                                        ".settings.ini.nagiroo-tmp-1234567",
                                        ".settings.ini.nagiroo-tmp-ab-123",
                                        ".settings.ini.a1B2c3",
                                        "notes.txt"};
  for (const std::string& name : own) write_file(app_folder(home) / name, "left");
  for (const std::string& name : others) write_file(app_folder(home) / name, "keep");
  fs::create_directory(app_folder(home) / "settings.ini.folder");
  fs::create_directory(app_folder(home) / ".settings.ini.nagiroo-tmp-Dir123");
  fs::create_symlink(home.path() / "elsewhere",
                     app_folder(home) / ".settings.ini.nagiroo-tmp-Link12");
  write_file(home.path() / "elsewhere", "keep");

  const ChildResult saved = run_child(save_command(home), home.path());
  EXPECT_EQ(saved.exit_code, 0) << saved.out;
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {"settings.ini.folder", ".settings.ini.nagiroo-tmp-Dir123",
                                   ".settings.ini.nagiroo-tmp-Link12"});
  std::vector<std::string> now = leftovers(home);
  std::sort(expected.begin(), expected.end());
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, expected);
  for (const std::string& name : others) EXPECT_EQ(slurp(app_folder(home) / name), "keep") << name;
  EXPECT_EQ(slurp(home.path() / "elsewhere"), "keep");
}

// Kills at random moments of many saves: the file always reads as one whole set of values,
// all old or all new, and temporary files never pile up.
TEST(SettingsKilledSave, RandomKillsNeverLeaveAnEmptyOrMixedFile) {
  std::mt19937 random(20261220);
  std::uniform_int_distribution<int> delay_us(0, 12000);
  int killed = 0;
  int completed = 0;
  std::size_t most_leftovers = 0;
  Scratch home;
  write_file(settings_path(home), kOldFile);
  const std::string set_a = "mouse_mode=0 speed=150 background_mode=1 timer=150\n";
  const std::string set_b = "mouse_mode=1 speed=35 background_mode=2 timer=35\n";
  for (int round = 0; round < 150; ++round) {
    // Alternate between two sets so every round has something to change.
    const bool even = round % 2 == 0;
    std::vector<std::string> argv{kProbe,           home.path().string(), "save",
                                  even ? "0" : "1", even ? "150" : "35",  even ? "1" : "2"};
    const pid_t pid = spawn(argv, home.path());
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    kill(pid, SIGKILL);
    const ChildResult ended = collect(pid, home.path());
    if (ended.exit_code == 128 + SIGKILL) ++killed;
    if (ended.exit_code == 0) ++completed;

    const std::string text = slurp(settings_path(home));
    ASSERT_NE(text, "") << "round " << round;
    const std::string values = load(home).out;
    ASSERT_TRUE(values == set_a || values == set_b) << "round " << round << ": " << values << text;
    // A save killed while it held the folder's lock also leaves the lock file, which is no
    // temporary: the next save takes it over and removes it.
    std::vector<std::string> temporaries = leftovers(home);
    std::erase(temporaries, kLockFile);
    most_leftovers = std::max(most_leftovers, temporaries.size());
  }
  // Each save removes what the killed one before it left.
  EXPECT_LE(most_leftovers, 1u);
  const ChildResult saved = run_child(save_command(home), home.path());
  EXPECT_EQ(saved.exit_code, 0) << saved.out;
  EXPECT_EQ(leftovers(home), std::vector<std::string>{});
  RecordProperty("killed", killed);
  RecordProperty("completed", completed);
  RecordProperty("most_leftovers", static_cast<int>(most_leftovers));
}

}  // namespace
}  // namespace nagiroo::reliability
