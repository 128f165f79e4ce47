/*
 * Reads and saves the program's settings as text values under one key of HKEY_CURRENT_USER. A save
 * tries to be all or nothing: it writes inside a kernel transaction where one can be had, and
 * otherwise records each old value before overwriting it, to write it back if a later one fails.
 * save_settings() chooses the path by transaction.available(), which turns false for good once
 * drop() is called. Failures come back as a place in the registry and the system's words for the
 * error.
 */
#include "platform/win32/registry_settings.h"

#include "platform/win32/windows_api.h"

#include <ktmw32.h>

#include <optional>
#include <vector>

#include "platform/win32/system_library.h"
#include "platform/win32/text.h"

namespace nagiroo::win32 {
namespace {

std::wstring key_path() {
  return L"Software\\" + widen(kSettingsApp) + L"\\" + widen(kSettingsSection);
}

// The system's words for an error code.
std::string error_text(DWORD code) {
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the system allocates the text and stores its address through the pointer
  // argument, hence the cast; LocalFree must release it.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring words = length != 0 && text != nullptr ? std::wstring(text, length) : L"";
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break. For code 5 in English, "Access is
  // denied." with its line break becomes "Access is denied (5)"; a code without a message gives
  // "error (5)" in the same way.
  while (!words.empty() && (words.back() == L'\n' || words.back() == L'\r' ||
                            words.back() == L' ' || words.back() == L'.')) {
    words.pop_back();
  }
  return (words.empty() ? std::string("error") : narrow(words)) + " (" + std::to_string(code) + ")";
}

// A kernel transaction, when the system has them; looked up at run time, so the program still
// starts where ktmw32.dll or the transacted registry calls are missing.
class RegistryTransaction {
 public:
  // Leaves handle_ null, and so available() false, unless all three functions are found and a
  // transaction is created. The other methods that use the function pointers rely on that check.
  RegistryTransaction() {
    HMODULE ktm = system_library(L"ktmw32.dll");
    HMODULE advapi = GetModuleHandleW(L"advapi32.dll");
    if (ktm == nullptr || advapi == nullptr) return;
    create_ = reinterpret_cast<decltype(&CreateTransaction)>(
        reinterpret_cast<void*>(GetProcAddress(ktm, "CreateTransaction")));
    commit_ = reinterpret_cast<decltype(&CommitTransaction)>(
        reinterpret_cast<void*>(GetProcAddress(ktm, "CommitTransaction")));
    create_key_ = reinterpret_cast<decltype(&RegCreateKeyTransactedW)>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "RegCreateKeyTransactedW")));
    if (create_ == nullptr || commit_ == nullptr || create_key_ == nullptr) return;
    handle_ = create_(nullptr, nullptr, 0, 0, 0, 0, nullptr);
    // CreateTransaction reports failure with INVALID_HANDLE_VALUE, which is turned into null so
    // that the class has one value for "none".
    if (handle_ == INVALID_HANDLE_VALUE) handle_ = nullptr;
  }
  ~RegistryTransaction() {
    // Closing a transaction that was not committed rolls it back.
    if (handle_ != nullptr) CloseHandle(handle_);
  }
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  bool available() const { return handle_ != nullptr; }
  void drop() {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = nullptr;
  }
  // Call only while available(): create_key_ may be null otherwise. Values written through the
  // returned key belong to the transaction and take effect only with commit().
  LSTATUS create_key(const std::wstring& path, HKEY& key) {
    return create_key_(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                       KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr, handle_, nullptr);
  }
  // The handle stays open after a commit, and the destructor closes it; that no longer undoes
  // anything.
  DWORD commit() { return commit_(handle_) != 0 ? ERROR_SUCCESS : GetLastError(); }

 private:
  decltype(&CreateTransaction) create_ = nullptr;
  decltype(&CommitTransaction) commit_ = nullptr;
  decltype(&RegCreateKeyTransactedW) create_key_ = nullptr;
  HANDLE handle_ = nullptr;
};

LSTATUS set_text(HKEY key, const std::wstring& name, const std::wstring& text) {
  // The registry wants the size in bytes with the terminating null included: "abc" takes (3 + 1) *
  // 2 = 8.
  const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                        size);
}

// A value as it is stored now, to put it back: its type and bytes, or nothing when absent.
struct StoredValue {
  std::wstring name;
  std::optional<std::pair<DWORD, std::vector<BYTE>>> data;
};

StoredValue stored_value(HKEY key, const std::wstring& name) {
  StoredValue value{name, std::nullopt};
  DWORD type = 0;
  DWORD bytes = 0;
  // The first query, without a buffer, gives only the size. The second fills the buffer, which is
  // then cut to the count it reports.
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) {
    return value;
  }
  std::vector<BYTE> data(bytes);
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &bytes) == ERROR_SUCCESS) {
    data.resize(bytes);
    value.data = std::pair{type, std::move(data)};
  }
  return value;
}

void put_back(HKEY key, const StoredValue& value) {
  // A value that did not exist before is deleted, not left behind empty.
  if (!value.data) {
    RegDeleteValueW(key, value.name.c_str());
    return;
  }
  RegSetValueExW(key, value.name.c_str(), 0, value.data->first, value.data->second.data(),
                 static_cast<DWORD>(value.data->second.size()));
}

}  // namespace

// The default is returned when the key or value is missing, cannot be read or is not text. A
// REG_EXPAND_SZ value comes back as stored, its variables not expanded.
std::string RegistrySettingsStore::get_setting(std::string_view key,
                                               std::string_view default_text) {
  HKEY hkey = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key_path().c_str(), 0, KEY_QUERY_VALUE, &hkey) !=
      ERROR_SUCCESS) {
    return std::string(default_text);
  }
  const std::wstring name = widen(key);
  DWORD type = 0;
  DWORD bytes = 0;
  std::string result(default_text);
  if (RegQueryValueExW(hkey, name.c_str(), nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ)) {
    // Registry text may lack its terminating null, so the buffer has one more character, already
    // zero. Six bytes holding "abc" get 6 / 2 + 1 = 4 characters.
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    DWORD size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (RegQueryValueExW(hkey, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                         &size) == ERROR_SUCCESS) {
      // `size` now holds the bytes really read. wcsnlen stops at the first null or at that length,
      // so "abc" gives 3 characters whether it was stored in 6 bytes or, with its null, in 8.
      text.resize(wcsnlen(text.c_str(), size / sizeof(wchar_t)));
      result = narrow(text);
    }
  }
  RegCloseKey(hkey);
  return result;
}

SaveResult RegistrySettingsStore::save_settings(std::span<const SettingValue> values) {
  const std::wstring path = key_path();
  const std::string place = "HKEY_CURRENT_USER\\" + narrow(path);
  RegistryTransaction transaction;
  HKEY key = nullptr;
  LSTATUS opened = ERROR_CALL_NOT_IMPLEMENTED;
  if (transaction.available()) {
    opened = transaction.create_key(path, key);
    // Wine, for one, offers the calls but not the transactions.
    if (opened == ERROR_CALL_NOT_IMPLEMENTED || opened == ERROR_NOT_SUPPORTED ||
        opened == ERROR_INVALID_FUNCTION) {
      transaction.drop();
    }
  }
  if (!transaction.available()) {
    opened = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                             KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr);
  }
  if (opened != ERROR_SUCCESS) {
    return SaveResult::failure(place, error_text(static_cast<DWORD>(opened)));
  }

  std::vector<StoredValue> before;
  for (const SettingValue& v : values) {
    const std::wstring name = widen(v.key);
    // Taken before the write, so the value whose write fails is among those put back. With a
    // transaction `before` stays empty, and the transaction's destructor rolls the writes back on
    // return.
    if (!transaction.available()) before.push_back(stored_value(key, name));
    const LSTATUS written = set_text(key, name, widen(v.value));
    if (written != ERROR_SUCCESS) {
      // Without a transaction the values written so far are put back by hand.
      for (const StoredValue& old : before) put_back(key, old);
      RegCloseKey(key);
      return SaveResult::failure(place + "\\" + std::string(v.key),
                                 error_text(static_cast<DWORD>(written)));
    }
  }
  RegCloseKey(key);
  if (transaction.available()) {
    // Until this succeeds nothing has been saved. If it fails, no single value is to blame, so the
    // failure names the key alone.
    const DWORD committed = transaction.commit();
    if (committed != ERROR_SUCCESS) return SaveResult::failure(place, error_text(committed));
  }
  return {};
}

}  // namespace nagiroo::win32
