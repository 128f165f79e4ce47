#include "platform/wayland/desktop_capture.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>

#include "picture_files/bad_input.h"
#include "picture_files/picture_decoder.h"
#include "platform/posix/helper_process.h"
#include "platform/wayland/wayland_display.h"
#include "program/translation.h"

namespace nagiroo::wayland {
namespace {

using posix::HelperProcess;
using posix::HelperWaitEnd;

// A picture larger than the largest screen the saver takes is no desktop picture.
constexpr std::size_t kMaxPictureBytes = std::size_t{512} << 20;
// grim writes its picture once the compositor has copied the output: one frame's time. Until
// then nothing of the saver may show, or the copy would show the saver.
constexpr auto kCopyTimeout = std::chrono::seconds(3);
// The whole picture, encoded and written, of the largest output.
constexpr auto kGrimTimeout = std::chrono::seconds(10);

std::vector<std::string> grim_arguments(const Output& output, const std::string& program) {
  std::vector<std::string> arguments{program};
  if (!output.name.empty()) {
    arguments.insert(arguments.end(), {"-o", output.name});
  } else {
    const int scale = std::max(output.scale, 1);
    arguments.insert(arguments.end(),
                     {"-g", std::to_string(output.x) + "," + std::to_string(output.y) + " " +
                                std::to_string(output.pixel_width() / scale) + "x" +
                                std::to_string(output.pixel_height() / scale)});
  }
  arguments.push_back("-");  // the PNG on standard output
  return arguments;
}

std::string first_line(const std::string& text) {
  std::string line = text.substr(0, text.find('\n'));
  if (line.size() > 200) line.resize(200);
  return line;
}

std::string size_text(long long width, long long height) {
  return std::to_string(width) + "x" + std::to_string(height);
}

// The picture of a grim that ended by itself.
DesktopPicture picture_of(const HelperProcess& grim, const Output& output,
                          const std::string& program) {
  if (grim.output_overflowed()) {
    return {std::nullopt, fill_in(tr("{program}'s picture is too large"), {{"program", program}})};
  }
  if (!grim.succeeded()) {
    const std::string said = first_line(grim.errors());
    if (said.empty())
      return {std::nullopt, fill_in(tr("{program} failed"), {{"program", program}})};
    return {std::nullopt,
            // TRANSLATORS: {said} is the first line of what the program said, in its words.
            fill_in(tr("{program} failed: {said}"), {{"program", program}, {"said", said}})};
  }
  // grim takes the output at its own size, give or take the rounding of its scale: a larger
  // picture is refused from its header, before its pixels take memory and time.
  const int slack = std::max(output.scale, 1);
  const std::optional<PictureSize> size = png_size(grim.output());
  if (size && (size->width > static_cast<std::uint32_t>(output.pixel_width() + slack) ||
               size->height > static_cast<std::uint32_t>(output.pixel_height() + slack))) {
    return {
        std::nullopt,
        fill_in(tr("{program}'s picture of {size} pixels is larger than its output of {output}"),
                {{"program", program},
                 {"size", size_text(size->width, size->height)},
                 {"output", size_text(output.pixel_width(), output.pixel_height())}})};
  }
  try {
    const std::string name =
        // TRANSLATORS: names the picture in the messages about it, as a file name would.
        fill_in(tr("{program}'s picture"), {{"program", program}});
    return {decode_picture(grim.output(), name), {}};
  } catch (const BadInput& error) {
    return {std::nullopt, error.what()};
  }
}

}  // namespace

std::vector<DesktopPicture> capture_desktops(std::span<const Output* const> outputs,
                                             int termination_fd, int display_fd,
                                             const std::string& program) {
  std::vector<std::unique_ptr<HelperProcess>> grims;
  std::vector<HelperProcess*> running;
  for (const Output* output : outputs) {
    grims.push_back(std::make_unique<HelperProcess>(
        grim_arguments(*output, program), HelperProcess::Options{kMaxPictureBytes, true}));
    if (grims.back()->start_error() == 0) running.push_back(grims.back().get());
  }
  std::vector<std::string> stopped(outputs.size());  // why a grim was stopped
  const auto stop_unless = [&](const std::function<bool(const HelperProcess&)>& spared,
                               const std::string& why) {
    for (std::size_t i = 0; i < grims.size(); ++i) {
      if (grims[i]->done() || spared(*grims[i])) continue;
      grims[i]->stop();
      stopped[i] = why;
    }
  };

  const auto started = std::chrono::steady_clock::now();
  const auto begun = [](const HelperProcess& grim) {
    return grim.done() || !grim.output().empty();
  };
  HelperWaitEnd end =
      posix::wait_for_helpers(running, started + kCopyTimeout, termination_fd, begun, display_fd);
  if (end == HelperWaitEnd::deadline_passed) {
    stop_unless(begun,
                fill_in(tr("{program} did not answer within {seconds} s"),
                        {{"program", program}, {"seconds", std::to_string(kCopyTimeout.count())}}));
  }
  if (end != HelperWaitEnd::termination_signal && end != HelperWaitEnd::display_lost) {
    end = posix::wait_for_helpers(running, started + kGrimTimeout, termination_fd,
                                  posix::helper_done, display_fd);
  }
  if (end == HelperWaitEnd::display_lost) {
    // The run ends as on any lost connection; every grim goes first.
    for (const auto& grim : grims) grim->stop();
    throw ConnectionLost(tr("the connection to the Wayland compositor is lost"));
  }
  if (end == HelperWaitEnd::deadline_passed) {
    stop_unless(posix::helper_done,
                fill_in(tr("{program} did not finish within {seconds} s"),
                        {{"program", program}, {"seconds", std::to_string(kGrimTimeout.count())}}));
  }
  std::vector<DesktopPicture> pictures;
  if (end == HelperWaitEnd::termination_signal) {
    // The run ends: no picture is wanted any more, and every grim goes now.
    for (const auto& grim : grims) grim->stop();
    pictures.assign(grims.size(), {std::nullopt,
                                   fill_in(tr("asked to end while {program} ran; it was stopped"),
                                           {{"program", program}}),
                                   true});
    return pictures;
  }
  for (std::size_t i = 0; i < grims.size(); ++i) {
    const HelperProcess& grim = *grims[i];
    if (grim.start_error() == ENOENT) {
      pictures.push_back(
          {std::nullopt, fill_in(tr("{program} is not installed"), {{"program", program}})});
    } else if (grim.start_error() != 0) {
      pictures.push_back({std::nullopt, fill_in(tr("cannot start {program}: {reason}"),
                                                {{"program", program},
                                                 {"reason", std::strerror(grim.start_error())}})});
    } else if (!stopped[i].empty()) {
      pictures.push_back({std::nullopt, stopped[i]});
    } else {
      pictures.push_back(picture_of(grim, *outputs[i], program));
    }
  }
  return pictures;
}

}  // namespace nagiroo::wayland
