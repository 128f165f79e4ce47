#include "platform/win32/registry_settings.h"

#include "platform/win32/windows_api.h"

#include "platform/win32/text.h"

namespace nagiroo::win32 {
namespace {

std::wstring key_path(std::string_view app, std::string_view section) {
  return L"Software\\" + widen(app) + L"\\" + widen(section);
}

}  // namespace

std::string RegistrySettingsStore::get_setting(std::string_view app, std::string_view section,
                                               std::string_view key,
                                               std::string_view default_text) {
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path(app, section).c_str(), 0, KEY_QUERY_VALUE, &hkey) !=
      ERROR_SUCCESS) {
    return std::string(default_text);
  }
  const std::wstring name = widen(key);
  DWORD type = 0;
  DWORD bytes = 0;
  std::string result(default_text);
  if (RegQueryValueExW(hkey, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) == ERROR_SUCCESS) {
      text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
      result = narrow(text);
    }
  }
  RegCloseKey(hkey);
  return result;
}

bool RegistrySettingsStore::save_setting(std::string_view app, std::string_view section,
                                         std::string_view key, std::string_view value) {
  HKEY hkey = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path(app, section).c_str(), 0, nullptr, 0,
                      KEY_SET_VALUE, nullptr, &hkey, nullptr) != ERROR_SUCCESS) {
    return false;
  }
  const std::wstring text = widen(value);
  const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  const bool ok =
      RegSetValueExW(hkey, widen(key).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(text.c_str()), size) == ERROR_SUCCESS;
  RegCloseKey(hkey);
  return ok;
}

}  // namespace nagiroo::win32
