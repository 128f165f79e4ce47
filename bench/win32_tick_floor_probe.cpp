// The least a Windows screen saver can do per tick: a full-screen topmost window, a timer every
// INTERVAL milliseconds, and per tick one W x H rectangle of a full-screen DIB section put into
// the window, as the saver does with the sprite's rectangles. bench/process_bench runs it under
// Wine beside the saver, as the floor the saver's CPU is measured against.
//   win32_tick_floor_probe W H INTERVAL   runs until killed
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Floor {
  int width = 0;
  int height = 0;
  int w = 0;
  int h = 0;
  int x = 0;
  int tick = 0;
  std::uint32_t* bits = nullptr;
  HDC image = nullptr;
  HDC window = nullptr;  // the class's own DC, kept for the window's life
};

Floor floor_state;

void put_rectangle(Floor& f) {
  // The rectangle walks left along the bottom, 5 pixels a tick, as the walk-in does.
  const int y = f.height - f.h;
  for (int row = 0; row < f.h; ++row) {
    std::uint32_t* line = f.bits + static_cast<std::size_t>((y + row) * f.width + f.x);
    for (int col = 0; col < f.w; ++col) line[col] = static_cast<std::uint32_t>(f.tick & 0xFF);
  }
  BitBlt(f.window, f.x, y, f.w, f.h, f.image, f.x, y, SRCCOPY);
  GdiFlush();
  f.x = f.x >= 5 ? f.x - 5 : f.width - f.w;
  ++f.tick;
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_TIMER:
      put_rectangle(floor_state);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      SetCursor(nullptr);
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: win32_tick_floor_probe W H INTERVAL\n");
    return 2;
  }
  Floor& f = floor_state;
  f.w = std::atoi(argv[1]);
  f.h = std::atoi(argv[2]);
  const int interval = std::atoi(argv[3]);
  f.width = GetSystemMetrics(SM_CXSCREEN);
  f.height = GetSystemMetrics(SM_CYSCREEN);
  if (f.w <= 0 || f.h <= 0 || interval <= 0 || f.w > f.width || f.h > f.height) {
    std::fprintf(stderr, "win32_tick_floor_probe: a bad size or interval\n");
    return 2;
  }
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = instance;
  window_class.lpszClassName = L"TickFloorProbe";
  RegisterClassExW(&window_class);

  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = f.width;
  info.bmiHeader.biHeight = -f.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  f.image = CreateCompatibleDC(nullptr);
  if (bitmap == nullptr || bits == nullptr || f.image == nullptr) return 1;
  SelectObject(f.image, bitmap);
  f.bits = static_cast<std::uint32_t*>(bits);
  f.x = f.width - f.w;

  const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"TickFloorProbe", L"",
                                      WS_POPUP | WS_VISIBLE, 0, 0, f.width, f.height, nullptr,
                                      nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  f.window = GetDC(window);
  SetTimer(window, 1, static_cast<UINT>(interval), nullptr);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
