// Any command line for nagiroo-render (one argument per line): options within their limits, or
// BadInput; nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/render_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The views in args point into this string, so it must live until parsing is done.
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  std::string_view rest = text;
  while (!rest.empty() && args.size() < 64) {
    const auto end = rest.find('\n');
    args.push_back(rest.substr(0, end));
    // Leaving here matters: npos + 1 wraps to 0, so remove_prefix would drop nothing and the last
    // argument would be pushed again until the limit of 64.
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  try {
    const nagiroo::RenderOptions options = nagiroo::parse_render_options(args);
    if (options.width < nagiroo::kMinScreenSide || options.width > nagiroo::kMaxScreenSide ||
        options.height < nagiroo::kMinScreenSide || options.height > nagiroo::kMaxScreenSide)
      std::abort();
  } catch (const nagiroo::BadInput&) {
  }
  return 0;
}
