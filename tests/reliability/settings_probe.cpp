// Loads or saves the three settings through the Linux settings store, as the program does, so
// that tests can run it under faults (a broken file, no permission, a full disk, a kill).
//   nagiroo_settings_probe [--as-nobody] DIR load
//       prints "mouse_mode=M speed=S background_mode=K timer=T"; exit 0
//   nagiroo_settings_probe [--as-nobody] DIR save M S K
//       exit 0 when all three were stored; 1 when the store refused, with
//       "not saved: PLACE: REASON" on standard output
// --as-nobody: when run as root, become user and group 65534 first, so permissions count.
#include <grp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux_services/ini_settings_store.h"
#include "program/settings_store.h"
#include "saver/saver.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: nagiroo_settings_probe [--as-nobody] DIR load | save M S K\n");
  return 2;
}

bool drop_privileges() {
  if (geteuid() != 0) return true;
  const gid_t nobody_group = 65534;
  return setgroups(0, nullptr) == 0 && setgid(nobody_group) == 0 && setuid(65534) == 0;
}

std::int16_t number(const char* text) {
  return static_cast<std::int16_t>(std::strtol(text, nullptr, 10));
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  if (i < argc && std::string_view(argv[i]) == "--as-nobody") {
    if (!drop_privileges()) {
      std::perror("nagiroo_settings_probe: dropping privileges");
      return 3;
    }
    ++i;
  }
  if (argc - i < 2) return usage();
  nagiroo::linux_entry::IniSettingsStore store{std::string(argv[i])};
  const std::string_view action = argv[i + 1];
  nagiroo::Options m;
  if (action == "load" && argc - i == 2) {
    nagiroo::load_options(m, store);
    std::printf("mouse_mode=%d speed=%d background_mode=%d timer=%d\n", m.mouse_mode, m.speed,
                m.background_mode, nagiroo::timer_interval_for(m.speed));
    return 0;
  }
  if (action == "save" && argc - i == 5) {
    m.mouse_mode = number(argv[i + 2]);
    m.speed = number(argv[i + 3]);
    m.background_mode = number(argv[i + 4]);
    const nagiroo::SaveResult result = nagiroo::save_options(m, store);
    if (result) return 0;
    std::printf("not saved: %s: %s\n", result.place.c_str(), result.reason.c_str());
    return 1;
  }
  return usage();
}
