// The stored settings with some of them replaced for one run, as a hack's command line asks.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/linux/command_line.h"
#include "program/settings_store.h"

namespace nagiroo::linux_entry {

// Reads give the command line's value for an overridden setting and the stored text for every
// other; writes all go to the store below, so what the user saved stays saved. A group of
// values goes down as one save_settings, so the store below keeps it one change.
class SettingsOverrideStore final : public SettingsStore {
 public:
  SettingsOverrideStore(SettingsStore& stored, SettingsOverride override)
      : stored_(stored), override_(override) {}

  std::string get_setting(std::string_view key, std::string_view default_text) override;
  SaveResult save_settings(std::span<const SettingValue> values) override {
    return stored_.save_settings(values);
  }

 private:
  SettingsStore& stored_;
  SettingsOverride override_;
};

}  // namespace nagiroo::linux_entry
