// The page of out/web in Debian's Chromium, headless, at 1920x1080:
//   1. one tick in the page (the saver's tick, the changed rectangle turned into RGBA and put
//      with putImageData), per background mode, beside one putImageData of an 89x84 ImageData
//      in the same page;
//   2. the CPU time of Chromium's processes over SECONDS (default 10) while the page runs the
//      saver at its default speed (a tick every 20 ms), against a floor page that puts one
//      89x84 ImageData on a 1920x1080 canvas every 20 ms, in the same run.
//   nagiroo_web_page_bench [SECONDS]
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "engine/surface.h"
#include "web/chromium_session.h"

namespace {

using namespace nagiroo::webtest;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kTicks = 3000;

// What the floor page does every 20 ms, and what one tick's putImageData is compared with.
constexpr const char* kFloorScript = R"JS(
  const canvas = document.createElement("canvas");
  canvas.width = 1920; canvas.height = 1080;
  canvas.style = "position: fixed; left: 0; top: 0; width: 100vw; height: 100vh";
  document.body.style.margin = "0";
  document.body.append(canvas);
  const context = canvas.getContext("2d", { alpha: false });
  const sprite = new ImageData(89, 84);
  sprite.data.fill(200);
  let x = 0;
  setInterval(() => { x = (x + 7) % (1920 - 89); context.putImageData(sprite, x, 900); }, 20);
)JS";

void write_desktop_bmp(const std::filesystem::path& path) {
  // A picture for the desktop modes: a gradient with a checker pattern.
  nagiroo::Surface picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture.set_pixel(
          x, y,
          static_cast<std::uint32_t>((x * 255 / kWidth) << 16 | (y * 255 / kHeight) << 8 |
                                     ((x / 16 + y / 16) % 2) * 180));
    }
  }
  // 24-bit bottom-up BMP.
  const int row = kWidth * 3;
  const std::uint32_t data_size = static_cast<std::uint32_t>(row * kHeight);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw std::runtime_error("cannot write " + path.string());
  const auto put16 = [&](std::uint32_t v) {
    std::fputc(static_cast<int>(v & 0xFF), file);
    std::fputc(static_cast<int>((v >> 8) & 0xFF), file);
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  std::fputs("BM", file);
  put32(54 + data_size);
  put32(0);
  put32(54);
  put32(40);
  put32(kWidth);
  put32(kHeight);
  put16(1);
  put16(24);
  put32(0);
  put32(data_size);
  put32(2835);
  put32(2835);
  put32(0);
  put32(0);
  for (int y = kHeight - 1; y >= 0; --y) {
    for (int x = 0; x < kWidth; ++x) {
      const std::uint32_t p = picture.pixel(x, y);
      std::fputc(static_cast<int>(p & 0xFF), file);
      std::fputc(static_cast<int>((p >> 8) & 0xFF), file);
      std::fputc(static_cast<int>((p >> 16) & 0xFF), file);
    }
  }
  std::fclose(file);
}

// Milliseconds per tick of `ticks` ticks stepped at once, and per putImageData of 89x84.
double milliseconds_per_tick(Chromium& browser) {
  browser.evaluate("nagiroo.start(), nagiroo.step(50)");
  return browser
      .evaluate("(() => { const t = performance.now(); nagiroo.step(" + std::to_string(kTicks) +
                "); return (performance.now() - t) / " + std::to_string(kTicks) + "; })()")
      .get<double>();
}

double milliseconds_per_sprite_put(Chromium& browser) {
  return browser
      .evaluate(R"JS((() => {
        const context = nagiroo.canvas.getContext("2d");
        const sprite = new ImageData(89, 84);
        sprite.data.fill(200);
        const t = performance.now();
        for (let i = 0; i < 3000; ++i) context.putImageData(sprite, (i * 7) % 1800, 900);
        return (performance.now() - t) / 3000;
      })())JS")
      .get<double>();
}

double cpu_over(Chromium& browser, double seconds) {
  const double before = browser.cpu_seconds();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  return browser.cpu_seconds() - before;
}

}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  try {
    ScratchFolder folder;
    const auto desktop = folder.path() / "desktop.bmp";
    write_desktop_bmp(desktop);
    StaticServer server(web_site_folder());
    Chromium browser(kWidth, kHeight);
    const std::string size = "size=" + std::to_string(kWidth) + "x" + std::to_string(kHeight);

    std::printf("one tick in the page at %dx%d, putImageData of the changed rectangle included\n",
                kWidth, kHeight);
    std::printf("(the mean of %d ticks stepped at once; limit 0.5 ms), beside one putImageData\n",
                kTicks);
    std::printf("of an 89x84 ImageData in the same page\n\n");
    std::printf("%4s %12s %14s %10s\n", "mode", "tick ms", "89x84 put ms", "x put");
    browser.open_page(server.origin() + "/index.html");
    for (int mode = 0; mode <= 2; ++mode) {
      browser.evaluate("localStorage.setItem('kage mode', '" + std::to_string(mode) + "'), true");
      browser.open_page(server.origin() + "/index.html?seed=1&ticks=manual&" + size);
      if (mode != 0) {
        browser.choose_file("#picture-file", desktop);
        if (!browser.wait_until("nagiroo.picture() !== null")) {
          throw std::runtime_error("the page took no desktop picture");
        }
      }
      const double tick = milliseconds_per_tick(browser);
      const double put = milliseconds_per_sprite_put(browser);
      std::printf("%4d %12.4f %14.4f %10.2f\n", mode, tick, put, tick / put);
    }

    std::printf("\nCPU of Chromium's processes over %.0f s at %dx%d: the page running the saver\n",
                seconds, kWidth, kHeight);
    std::printf("(mode 0, a tick every 20 ms) against the floor page (one 89x84 putImageData\n");
    std::printf("every 20 ms on a 1920x1080 canvas); limit 1.5\n\n");
    browser.evaluate("localStorage.clear(), true");
    browser.open_page(server.origin() + "/index.html?seed=1");
    if (browser.evaluate("nagiroo.start()") != true) throw std::runtime_error("no run started");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double page_cpu = cpu_over(browser, seconds);
    const bool still_running = browser.evaluate("nagiroo.running()") == true;
    browser.call("Page.navigate", {{"url", "about:blank"}});
    browser.wait_for_event("Page.loadEventFired");
    browser.evaluate(std::string("(() => {") + kFloorScript + "; return true; })()");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double floor_cpu = cpu_over(browser, seconds);
    std::printf("%-22s %10s\n", "", "CPU s");
    std::printf("%-22s %10.3f%s\n", "page (saver running)", page_cpu,
                still_running ? "" : "  (the run had ended!)");
    std::printf("%-22s %10.3f\n", "floor page", floor_cpu);
    std::printf("%-22s %10.2f\n", "page / floor", page_cpu / floor_cpu);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "nagiroo_web_page_bench: %s\n", error.what());
    return 1;
  }
}
