// Asks Windows what the tests cannot see from X.
//   win_probe clip               the cursor confinement: "clip L T R B" and the screen size
//   win_probe unclip             sets the cursor free, as another program may
//   win_probe controls <title>   every child window of the top-level window <title>, one line
//                                each: class, position and size in its parent's client area,
//                                state, font, caption (UTF-8); then the window's own style
//   win_probe launch <program> <command line>   runs it with exactly that command line
//   win_probe text-sizes <title> every child window of <title> that has a caption, one line
//                                each, as text_size_hook.cpp measures them in the window's own
//                                process
//   win_probe resources <file>   string 1, the icon's size and "icon-picture W H BITS" for each
//                                picture of the icon, the manifest (its processor, each
//                                supportedOS id, and whether it is DPI-aware), the description,
//                                then "version <block> <name> <text>" for the version strings of
//                                every translation, and "fixed-version F P" (a.b.c.d each)
//   win_probe repaint <title>   invalidates the whole window <title>, so that it repaints
//   win_probe close <title>     posts WM_CLOSE to the top-level window <title>
//   win_probe focus <title>      the class and caption of the control that holds the
//                                keyboard focus, the active and the foreground window
//   win_probe count <title>      "count N": the top-level windows titled <title>
//   win_probe hold-window <title>  shows a window of its own titled <title> until it is closed
//                                (another program's window that shares a title; the other
//                                commands never pick it, except "close" after "hold-window"
//                                when it is given as "other:<title>")
//   win_probe uninstall-entries <name>  each entry of Programs and Features whose DisplayName
//                                is <name>, one line each: "entry|key|version|publisher|icon",
//                                the icon being the file the installer keeps for the product
//                                (empty for an entry no installer package made)
//   win_probe volatile-key <path>  makes HKEY_CURRENT_USER\<path> a fresh volatile key, under
//                                which no lasting key can be made (a registry that refuses)
//   win_probe monitors           the monitors as GetMonitorInfo gives them, one line each:
//                                "monitor L T R B work L T R B primary|other"; then
//                                "virtual X Y W H", the virtual screen of GetSystemMetrics
//   win_probe gone-window        "handle N": the handle of a window made and destroyed at once,
//                                which names no window any more
//   win_probe own-settings <saver>  plays the display settings: shows a window of its own
//                                titled "Settings Owner", starts `<saver> /c:<its handle>`, and
//                                once the dialog is open prints "while owner this|other enabled
//                                0|1" (the dialog's owner, whether its window takes input);
//                                when the saver has ended, "after enabled 0|1 foreground
//                                this|other"; exits with the saver's exit code
//   win_probe dpi-change <title> <dpi> <left> <top> <right> <bottom>  sends the window <title>
//                                WM_DPICHANGED for <dpi> with that suggested rectangle, from
//                                inside its process (text_size_hook.dll), and waits until the
//                                window has that place and size
//   win_probe message-glyphs <text>  "face F missing N": the face of the system's message
//                                font, and how many characters of <text> it draws as the box
//                                of a missing glyph (font linking included, as drawn)
#include <windows.h>
// After windows.h, which it needs.
#include <msi.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

std::wstring text_of(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

BOOL CALLBACK print_control(HWND control, LPARAM parent_handle) {
  const HWND parent = reinterpret_cast<HWND>(parent_handle);
  if (GetParent(control) != parent) return TRUE;
  wchar_t class_name[64] = {};
  GetClassNameW(control, class_name, 64);
  RECT area{};
  GetWindowRect(control, &area);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&area), 2);
  const auto style = static_cast<unsigned long>(GetWindowLongW(control, GWL_STYLE));
  LOGFONTW font{};
  if (HFONT handle = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0))) {
    GetObjectW(handle, sizeof font, &font);
  }
  const LRESULT checked = SendMessageW(control, BM_GETCHECK, 0, 0);
  const int scroll = GetScrollPos(control, SB_CTL);
  std::printf(
      "%s|%ld %ld %ld %ld|style %08lx|%s|%s|checked %d|scroll %d|font %s %ld %ld %d %d|%s\n",
      utf8(class_name).c_str(), area.left, area.top, area.right - area.left, area.bottom - area.top,
      style, IsWindowEnabled(control) ? "enabled" : "disabled",
      IsWindowVisible(control) ? "visible" : "hidden", static_cast<int>(checked), scroll,
      utf8(font.lfFaceName).c_str(), font.lfHeight, font.lfWeight, font.lfItalic, font.lfCharSet,
      utf8(text_of(control)).c_str());
  return TRUE;
}

// The text sizes of `window`'s controls, measured inside the process that owns the window
// (its font handles mean nothing in another): text_size_hook.dll, hooked into the window's
// thread, answers a message posted to the window with a WM_COPYDATA to a window of ours.
std::string text_size_answer;
bool text_size_answered = false;

// A window procedure is a CALLBACK (stdcall on 32-bit Windows), which no lambda converts to.
LRESULT CALLBACK receive_text_sizes(HWND self, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
    text_size_answer.assign(static_cast<const char*>(data->lpData), data->cbData);
    text_size_answered = true;
    return TRUE;
  }
  return DefWindowProcW(self, message, wparam, lparam);
}

// text_size_hook.dll hooked into `window`'s thread; null when it cannot be.
HHOOK hook_into(HWND window) {
  HMODULE hook_library = LoadLibraryW(L"text_size_hook.dll");
  FARPROC found =
      hook_library != nullptr ? GetProcAddress(hook_library, "text_size_hook") : nullptr;
  // A FARPROC is cast through void* to the procedure's own type.
  const auto hook_proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(found));
  if (hook_proc == nullptr) return nullptr;
  return SetWindowsHookExW(WH_GETMESSAGE, hook_proc, hook_library,
                           GetWindowThreadProcessId(window, nullptr));
}

int change_dpi(HWND window, const std::vector<std::wstring>& args) {
  if (args.size() < 8) return 2;
  const int dpi = std::stoi(args[3]);
  const RECT wanted{std::stoi(args[4]), std::stoi(args[5]), std::stoi(args[6]), std::stoi(args[7])};
  HHOOK hook = hook_into(window);
  if (hook == nullptr) return 4;
  PostMessageW(window, RegisterWindowMessageW(L"NagirooSuggestRect"),
               MAKEWPARAM(wanted.left, wanted.top), MAKELPARAM(wanted.right, wanted.bottom));
  PostMessageW(window, RegisterWindowMessageW(L"NagirooDpiChange"), static_cast<WPARAM>(dpi), 0);
  RECT now{};
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while ((GetWindowRect(window, &now), !EqualRect(&now, &wanted)) && GetTickCount64() < deadline) {
    Sleep(50);
  }
  UnhookWindowsHookEx(hook);
  return EqualRect(&now, &wanted) ? 0 : 5;
}

int print_text_sizes(HWND window) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = receive_text_sizes;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = L"TextSizeAnswer";
  RegisterClassW(&window_class);
  HWND receiver = CreateWindowExW(0, window_class.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, window_class.hInstance, nullptr);
  HHOOK hook = hook_into(window);
  if (receiver == nullptr || hook == nullptr) return 4;
  PostMessageW(window, RegisterWindowMessageW(L"NagirooTextSizes"),
               reinterpret_cast<WPARAM>(receiver), 0);
  const ULONGLONG deadline = GetTickCount64() + 10000;
  while (!text_size_answered && GetTickCount64() < deadline) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  UnhookWindowsHookEx(hook);
  DestroyWindow(receiver);
  if (!text_size_answered) return 5;
  std::fwrite(text_size_answer.data(), 1, text_size_answer.size(), stdout);
  return 0;
}

// What the Screen Saver settings and Explorer read from a program file.
int print_resources(const char* file) {
  HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return 3;
  wchar_t name[256] = {};
  LoadStringW(module, 1, name, 256);
  std::printf("string1 %s\n", utf8(name).c_str());
  HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, 0));
  ICONINFO info{};
  BITMAP colour{};
  if (icon != nullptr && GetIconInfo(icon, &info)) {
    GetObjectW(info.hbmColor != nullptr ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
  }
  std::printf("icon %ld %ld\n", colour.bmWidth, colour.bmHeight);
  // The pictures of icon group 1 as its directory lists them (GRPICONDIR: three WORDs, then
  // 14 bytes an entry): "icon-picture W H BITS", 0 standing for 256.
  if (HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON); group != nullptr) {
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    const DWORD size = SizeofResource(module, group);
    const unsigned count = size >= 6 ? data[4] | data[5] << 8 : 0;
    for (unsigned i = 0; i < count && 6 + 14 * (i + 1) <= size; ++i) {
      const unsigned char* entry = data + 6 + 14 * i;
      std::printf("icon-picture %u %u %u\n", entry[0] == 0 ? 256u : entry[0],
                  entry[1] == 0 ? 256u : entry[1], static_cast<unsigned>(entry[6] | entry[7] << 8));
    }
  }
  HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  std::string manifest_text;
  if (manifest != nullptr) {
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, manifest)));
    manifest_text.assign(data, SizeofResource(module, manifest));
  }
  // The processor it names and each Windows it declares itself written for.
  const auto print_attributes = [&](const std::string& attribute, const char* label) {
    for (std::size_t at = manifest_text.find(attribute + "=\""); at != std::string::npos;
         at = manifest_text.find(attribute + "=\"", at + 1)) {
      const std::size_t start = at + attribute.size() + 2;
      const std::size_t end = manifest_text.find('"', start);
      if (end == std::string::npos) break;
      std::printf("%s %s\n", label, manifest_text.substr(start, end - start).c_str());
    }
  };
  print_attributes("processorArchitecture", "manifest-architecture");
  print_attributes("supportedOS Id", "manifest-supported-os");
  std::printf("manifest %s\n", manifest_text.find("PerMonitorV2") != std::string::npos &&
                                       manifest_text.find("true/pm") != std::string::npos
                                   ? "dpi-aware"
                                   : "missing");
  FreeLibrary(module);

  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &handle);
  std::string version(size, '\0');
  wchar_t* description = nullptr;
  UINT length = 0;
  if (size != 0 && GetFileVersionInfoA(file, 0, size, version.data()) &&
      VerQueryValueW(version.data(), L"\\StringFileInfo\\000004B0\\FileDescription",
                     reinterpret_cast<void**>(&description), &length)) {
    std::printf("description %s\n",
                utf8(std::wstring(description, length ? length - 1 : 0)).c_str());
  }
  if (size == 0) return 0;
  struct Translation {
    WORD language;
    WORD code_page;
  };
  Translation* translations = nullptr;
  UINT bytes = 0;
  VerQueryValueW(version.data(), L"\\VarFileInfo\\Translation",
                 reinterpret_cast<void**>(&translations), &bytes);
  for (UINT i = 0; translations != nullptr && i < bytes / sizeof(Translation); ++i) {
    wchar_t block[16] = {};
    swprintf(block, 16, L"%04X%04X", translations[i].language, translations[i].code_page);
    for (const wchar_t* field :
         {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
          L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
      const std::wstring path = std::wstring(L"\\StringFileInfo\\") + block + L"\\" + field;
      wchar_t* text = nullptr;
      UINT text_length = 0;
      if (VerQueryValueW(version.data(), path.c_str(), reinterpret_cast<void**>(&text),
                         &text_length)) {
        std::printf("version %s %s %s\n", utf8(block).c_str(), utf8(field).c_str(),
                    utf8(std::wstring(text, text_length ? text_length - 1 : 0)).c_str());
      }
    }
  }
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT fixed_length = 0;
  if (VerQueryValueW(version.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_length) &&
      fixed != nullptr) {
    const auto dotted = [](DWORD high, DWORD low) {
      return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
             std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    std::printf("fixed-version %s %s\n",
                dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str(),
                dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
  }
  return 0;
}

std::wstring registry_text(HKEY key, const wchar_t* name) {
  wchar_t text[1024] = {};
  DWORD bytes = sizeof text;
  if (RegGetValueW(key, nullptr, name, RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr,
                   text, &bytes) != ERROR_SUCCESS) {
    return {};
  }
  return text;
}

int print_uninstall_entries(const std::wstring& display_name) {
  HKEY entries = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
                    0, KEY_READ | KEY_WOW64_64KEY, &entries) != ERROR_SUCCESS) {
    return 0;  // no entry at all
  }
  wchar_t key_name[256];
  for (DWORD i = 0;; ++i) {
    DWORD length = 256;
    if (RegEnumKeyExW(entries, i, key_name, &length, nullptr, nullptr, nullptr, nullptr) !=
        ERROR_SUCCESS) {
      break;
    }
    HKEY entry = nullptr;
    if (RegOpenKeyExW(entries, key_name, 0, KEY_READ | KEY_WOW64_64KEY, &entry) != ERROR_SUCCESS) {
      continue;
    }
    if (registry_text(entry, L"DisplayName") == display_name) {
      wchar_t icon[MAX_PATH] = {};
      DWORD icon_length = MAX_PATH;
      if (MsiGetProductInfoW(key_name, INSTALLPROPERTY_PRODUCTICON, icon, &icon_length) !=
          ERROR_SUCCESS) {
        icon[0] = L'\0';
      }
      std::printf("entry|%s|%s|%s|%s\n", utf8(key_name).c_str(),
                  utf8(registry_text(entry, L"DisplayVersion")).c_str(),
                  utf8(registry_text(entry, L"Publisher")).c_str(), utf8(icon).c_str());
    }
    RegCloseKey(entry);
  }
  RegCloseKey(entries);
  return 0;
}

struct TitleCount {
  std::wstring title;
  int count = 0;
};

BOOL CALLBACK count_titled(HWND window, LPARAM data) {
  auto* counting = reinterpret_cast<TitleCount*>(data);
  if (text_of(window) == counting->title) ++counting->count;
  return TRUE;
}

constexpr wchar_t kOtherProgramClass[] = L"SomeOtherProgram";

struct TitleSearch {
  std::wstring title;
  HWND found = nullptr;
};

BOOL CALLBACK find_titled(HWND window, LPARAM data) {
  auto* search = reinterpret_cast<TitleSearch*>(data);
  wchar_t window_class[64] = {};
  GetClassNameW(window, window_class, 64);
  if (text_of(window) != search->title || std::wstring(window_class) == kOtherProgramClass) {
    return TRUE;
  }
  search->found = window;
  return FALSE;
}

// The top-level window titled `title`, never the stand-in of another program.
HWND program_window(const std::wstring& title) {
  TitleSearch search{title};
  EnumWindows(find_titled, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

LRESULT CALLBACK quit_when_destroyed(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, wparam, lparam);
}

int hold_window(const std::wstring& title) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = quit_when_destroyed;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  window_class.lpszClassName = kOtherProgramClass;
  RegisterClassW(&window_class);
  HWND window = CreateWindowExW(0, window_class.lpszClassName, title.c_str(),
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 500, 400, 200, 120, nullptr,
                                nullptr, window_class.hInstance, nullptr);
  if (window == nullptr) return 4;
  std::printf("holding\n");
  std::fflush(stdout);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  return 0;
}

// Serves this thread's messages for `milliseconds`, or until `process` ends.
void serve_messages(DWORD milliseconds, HANDLE process = nullptr) {
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  for (ULONGLONG now = GetTickCount64(); now < deadline; now = GetTickCount64()) {
    const DWORD count = process != nullptr ? 1 : 0;
    const DWORD woke = MsgWaitForMultipleObjects(count, &process, FALSE,
                                                 static_cast<DWORD>(deadline - now), QS_ALLINPUT);
    if (count == 1 && woke == WAIT_OBJECT_0) return;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
}

int own_settings(const std::wstring& saver) {
  WNDCLASSW window_class{};
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  window_class.lpszClassName = L"NagirooTestSettingsOwner";
  RegisterClassW(&window_class);
  HWND owner = CreateWindowExW(0, window_class.lpszClassName, L"Settings Owner",
                               WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 400, 200, 120, nullptr,
                               nullptr, window_class.hInstance, nullptr);
  if (owner == nullptr) return 4;
  SetForegroundWindow(owner);
  std::wstring command =
      L"\"" + saver + L"\" /c:" + std::to_wstring(reinterpret_cast<INT_PTR>(owner));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &started)) {
    return 4;
  }
  HWND dialog = nullptr;
  for (int tries = 0; tries < 400 && dialog == nullptr; ++tries) {
    serve_messages(50);
    dialog = FindWindowW(L"NagirooSettingsDialog", nullptr);
    if (dialog != nullptr && !IsWindowVisible(dialog)) dialog = nullptr;
  }
  if (dialog == nullptr) return 3;
  std::printf("while owner %s enabled %d\n",
              GetWindow(dialog, GW_OWNER) == owner ? "this" : "other",
              IsWindowEnabled(owner) ? 1 : 0);
  std::fflush(stdout);
  serve_messages(60000, started.hProcess);
  serve_messages(300);  // the activation settles
  std::printf("after enabled %d foreground %s\n", IsWindowEnabled(owner) ? 1 : 0,
              GetForegroundWindow() == owner ? "this" : "other");
  std::fflush(stdout);
  DWORD code = 5;
  GetExitCodeProcess(started.hProcess, &code);
  return static_cast<int>(code);
}

int make_volatile_key(const std::wstring& path) {
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  HKEY key = nullptr;
  const LSTATUS made = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr,
                                       REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (made != ERROR_SUCCESS) return 4;
  RegCloseKey(key);
  return 0;
}

BOOL CALLBACK print_monitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return TRUE;
  std::printf("monitor %ld %ld %ld %ld work %ld %ld %ld %ld %s\n", info.rcMonitor.left,
              info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom, info.rcWork.left,
              info.rcWork.top, info.rcWork.right, info.rcWork.bottom,
              (info.dwFlags & MONITORINFOF_PRIMARY) != 0 ? "primary" : "other");
  return TRUE;
}

int print_monitors() {
  EnumDisplayMonitors(nullptr, nullptr, print_monitor, 0);
  std::printf("virtual %d %d %d %d\n", GetSystemMetrics(SM_XVIRTUALSCREEN),
              GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN),
              GetSystemMetrics(SM_CYVIRTUALSCREEN));
  return 0;
}

int print_gone_window() {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  if (window == nullptr || !DestroyWindow(window)) return 4;
  // A window handle has 32 significant bits, as the command line of /p gives it.
  std::printf("handle %ld\n", static_cast<long>(reinterpret_cast<INT_PTR>(window)));
  return 0;
}

// The pixels of `text` drawn black on white in the font selected into `dc`.
std::vector<DWORD> drawn_pixels(HDC dc, const DWORD* bits, const std::wstring& text) {
  constexpr int kSide = 64;
  RECT all{0, 0, kSide, kSide};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  TextOutW(dc, 8, 8, text.c_str(), static_cast<int>(text.size()));
  GdiFlush();
  return std::vector<DWORD>(bits, bits + kSide * kSide);
}

int print_message_glyphs(const std::wstring& text) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return 4;
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = 64;
  format.bmiHeader.biHeight = -64;
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  const HGDIOBJ old_bitmap = SelectObject(dc, bitmap);
  const HGDIOBJ old_font = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  const auto* pixels = static_cast<const DWORD*>(bits);
  // U+FFFF is no character: no face has a glyph for it, so it shows the missing-glyph box.
  const std::vector<DWORD> box = drawn_pixels(dc, pixels, L"\xFFFF");
  int missing = 0;
  for (const wchar_t c : text) {
    if (c <= L' ') continue;  // line breaks and blanks draw nothing
    const std::vector<DWORD> drawn = drawn_pixels(dc, pixels, std::wstring(1, c));
    if (drawn == box) ++missing;
  }
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  SelectObject(dc, old_font);
  SelectObject(dc, old_bitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  std::printf("face %s missing %d\n", utf8(face).c_str(), missing);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Sizes and places in the real pixels, as the saver (aware of each monitor's DPI) sees
  // them: Windows scales them for a program that is not DPI aware.
  if (!SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) &&
      !SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) {
    SetProcessDPIAware();
  }
  // The arguments in UTF-16, as the command line has them: argv holds them in the ANSI code
  // page, which has no room for the titles of every language.
  int count = 0;
  LPWSTR* wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::wstring> args(wide_argv, wide_argv + (wide_argv != nullptr ? count : 0));
  LocalFree(wide_argv);
  args.resize(static_cast<std::size_t>(std::max(argc, 4)));
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "clip") {
    RECT clip{};
    GetClipCursor(&clip);
    std::printf("clip %ld %ld %ld %ld screen %d %d\n", clip.left, clip.top, clip.right, clip.bottom,
                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    return 0;
  }
  if (command == "unclip") return ClipCursor(nullptr) ? 0 : 4;
  if (command == "monitors") return print_monitors();
  if (command == "gone-window") return print_gone_window();
  if (command == "launch" && argc >= 4) {
    // Starts <program> with exactly the command line <text>, waits for it, exits with its code.
    const std::wstring program = args[2];
    std::wstring text = args[3];
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), text.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
      return 4;
    }
    WaitForSingleObject(started.hProcess, 60000);
    DWORD code = 5;
    GetExitCodeProcess(started.hProcess, &code);
    return static_cast<int>(code);
  }
  if (argc < 3) return 2;
  if (command == "resources") return print_resources(argv[2]);
  if (command == "uninstall-entries") return print_uninstall_entries(args[2]);
  if (command == "count") {
    TitleCount counting{args[2]};
    EnumWindows(count_titled, reinterpret_cast<LPARAM>(&counting));
    std::printf("count %d\n", counting.count);
    return 0;
  }
  if (command == "hold-window") return hold_window(args[2]);
  if (command == "own-settings") return own_settings(args[2]);
  if (command == "close" && args[2].starts_with(L"other:")) {
    HWND other = FindWindowW(kOtherProgramClass, args[2].substr(6).c_str());
    if (other == nullptr) return 3;
    PostMessageW(other, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "volatile-key") return make_volatile_key(args[2]);
  if (command == "message-glyphs") return print_message_glyphs(args[2]);
  HWND window = program_window(args[2]);
  if (window == nullptr) return 3;
  if (command == "controls") {
    EnumChildWindows(window, print_control, reinterpret_cast<LPARAM>(window));
    RECT client{};
    GetClientRect(window, &client);
    RECT outer{};
    GetWindowRect(window, &outer);
    std::printf("window|client %ld %ld|rect %ld %ld %ld %ld|style %08lx|exstyle %08lx|%s\n",
                client.right, client.bottom, outer.left, outer.top, outer.right, outer.bottom,
                static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)),
                utf8(text_of(window)).c_str());
    return 0;
  }
  if (command == "text-sizes") return print_text_sizes(window);
  if (command == "dpi-change") return change_dpi(window, args);
  if (command == "repaint") {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return 0;
  }
  if (command == "close") {
    PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
  }
  if (command == "focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    wchar_t focus_class[64] = {};
    if (info.hwndFocus != nullptr) GetClassNameW(info.hwndFocus, focus_class, 64);
    HWND foreground = GetForegroundWindow();
    std::printf("focus %s|%s|active %s|foreground %s\n",
                info.hwndFocus ? utf8(focus_class).c_str() : "(none)",
                info.hwndFocus ? utf8(text_of(info.hwndFocus)).c_str() : "",
                info.hwndActive ? utf8(text_of(info.hwndActive)).c_str() : "(none)",
                foreground ? utf8(text_of(foreground)).c_str() : "(none)");
    return 0;
  }
  return 2;
}
