/*
 * Renders the saver or its still preview to PNG, GIF or trace text without a display. render_main
 * parses the options, loads the desktop, opens the outputs and loads the sheets, then starts the
 * program on a HeadlessHost; a callback does the work once the program is up. Outputs are prepared
 * aside and put in place only after the last frame, so an exception on the way leaves them to
 * their destructors. The exceptions end in render_main, which turns them into a message and an
 * exit code.
 */
#include "platform/headless/headless_render.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/checked_narrow.h"
#include "engine/random_source.h"
#include "engine/scene_record.h"
#include "picture_files/picture_decoder.h"
#include "platform/headless/gif_writer.h"
#include "platform/headless/headless_host.h"
#include "platform/headless/output_file.h"
#include "platform/headless/png_writer.h"
#include "platform/headless/synthetic_desktop.h"
#include "platform/posix/folder_lock.h"
#include "program/failure_text.h"
#include "program/program.h"
#include "program/translation.h"
#include "startup/run_program.h"

namespace nagiroo {

// Polled after each frame and handed to the single-file outputs; once it is set, a failure is
// reported as an interruption.
std::atomic<bool> render_interrupted{false};
// Becomes the exit code as 128 plus the signal; 0 means none was recorded and counts as SIGINT.
std::atomic<int> render_stop_signal{0};

namespace {

// The built-in desktop of the preview stands for a whole screen, of which the preview shows
// the top-left corner; it is never smaller than this.
constexpr int kPreviewScreenWidth = 800;
constexpr int kPreviewScreenHeight = 600;

// Neither of these two derives from std::exception, so they pass handlers for ordinary failures
// and reach their own in render_main.
struct Interrupted {};
struct TraceReaderGone {};

void check_trace(std::ostream& out) {
  // The errno test below needs the value left by the failed write, so call this straight after
  // writing or flushing.
  if (out) return;
  // A reader that stopped early (`| head`) ends the run quietly, as it would any filter.
  if (errno == EPIPE) throw TraceReaderGone{};
  throw RenderFailure(tr("cannot write the trace to standard output"));
}

// "\r"-redrawn line on a terminal, shown once a render has run for half a second.
class ProgressLine {
 public:
  ProgressLine(std::ostream& err, bool enabled, std::uint64_t total)
      : err_(err), enabled_(enabled), total_(total), start_(Clock::now()), last_(start_) {}
  ~ProgressLine() { clear(); }

  // Nothing is shown for the first 500 ms; after that, redraws are at least 100 ms apart, so
  // calling this for every frame is cheap.
  void update(std::uint64_t done) {
    if (!enabled_) return;
    const auto now = Clock::now();
    if (now - start_ < std::chrono::milliseconds(500) ||
        (shown_ && now - last_ < std::chrono::milliseconds(100))) {
      return;
    }
    last_ = now;
    shown_ = true;
    // The percentage rounds down: 50 of 201 frames gives 5000 / 201 = 24. The max() keeps a total
    // of 0 from dividing by zero.
    err_ << "\rnagiroo-render: "
         << fill_in(tr("frame {done} of {total} ({percent}%)"),
                    {{"done", std::to_string(done)},
                     {"total", std::to_string(total_)},
                     {"percent", std::to_string(done * 100 / std::max<std::uint64_t>(total_, 1))}})
         << std::flush;
  }

  void clear() {
    // Without this test the blanks would also go to an error stream that is no terminal, where no
    // line was ever drawn.
    if (!shown_) return;
    err_ << '\r' << std::string(60, ' ') << '\r' << std::flush;
    shown_ = false;
  }

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& err_;
  bool enabled_;
  std::uint64_t total_;
  Clock::time_point start_;
  Clock::time_point last_;
  bool shown_ = false;
};

// The folder of --png-dir. Frames are written into a hidden folder inside it and moved into
// place only when the run completes, so a failed run leaves the folder as it found it. The
// hidden folder is locked while it exists; those of killed runs are removed first.
class FrameFolder {
 public:
  // A throw in here skips the destructor, so a failure after the folder has been made must undo
  // that itself.
  explicit FrameFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    if (!std::filesystem::exists(folder_, error)) {
      if (::mkdir(folder_.c_str(), 0777) != 0) {
        const std::string reason = std::strerror(errno);
        throw BadInput(fill_in(tr("cannot create the folder {folder}: {reason}"),
                               {{"folder", folder_.string()}, {"reason", reason}}));
      }
      created_ = true;
    } else if (!std::filesystem::is_directory(folder_, error)) {
      throw BadInput(fill_in(tr("{folder} is not a folder"), {{"folder", folder_.string()}}));
    }
    // Held to the end of the constructor, so that another run cleaning up under the same lock
    // cannot meet the new hidden folder before its own lock is taken. Without the lock nothing is
    // cleaned up, but the run goes on.
    const posix::FolderLock lock(folder_);
    if (lock.held()) remove_dead_temporaries(folder_, TemporaryKind::frame_folder);
    std::string pattern = (folder_ / temporary_pattern(TemporaryKind::frame_folder)).string();
    // mkdtemp replaces the end of the pattern in place; only afterwards does the string hold the
    // folder's real name.
    if (::mkdtemp(pattern.data()) == nullptr) {
      const std::string reason = std::strerror(errno);
      remove_created_folder();
      throw BadInput(fill_in(tr("cannot write into {folder}: {reason}"),
                             {{"folder", folder_.string()}, {"reason", reason}}));
    }
    staging_ = pattern;
    // The descriptor opened here is closed at once; the one hold_lock returns stays open until the
    // destructor. If the open fails, staging_lock_ keeps its -1.
    if (const int fd = ::open(staging_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
      staging_lock_ = hold_lock(fd);
      ::close(fd);
    }
  }
  ~FrameFolder() {
    std::error_code error;
    // The lock is released only after the removal, so the folder is never unlocked while it is
    // being emptied. After a completed run the frames have already been moved out.
    std::filesystem::remove_all(staging_, error);
    if (staging_lock_ >= 0) ::close(staging_lock_);
    if (!complete_) remove_created_folder();
  }
  FrameFolder(const FrameFolder&) = delete;
  FrameFolder& operator=(const FrameFolder&) = delete;

  // Ticks must come as 0, 1, 2 and so on without gaps, because complete() derives the names to
  // move from the frame count alone.
  void write(std::uint32_t tick, const Surface& frame) {
    OutputFile file(staging_ / frame_name(tick), nullptr, OutputFolder::own_temporary);
    // The name passed along is the frame's final path, not the one in the hidden folder.
    write_png(file.stream(), frame, (folder_ / frame_name(tick)).string());
    file.commit();
    ++frames_;
  }

  // Moves the frames into place and removes the frames of an earlier, longer run, so the
  // folder holds this run's frames only. Other files stay.
  void complete() {
    for (std::uint32_t tick = 0; tick < frames_; ++tick) {
      // The hidden folder lies inside the target, so this is a rename within one folder tree,
      // which replaces an earlier frame of the same name in one step.
      if (::rename((staging_ / frame_name(tick)).c_str(), (folder_ / frame_name(tick)).c_str()) !=
          0) {
        const std::string reason = std::strerror(errno);
        throw RenderFailure(cannot_write(folder_ / frame_name(tick), reason));
      }
    }
    // Set before the clean-up: the frames are in place now, and errors while removing old ones are
    // ignored.
    complete_ = true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error)) {
      const auto tick = frame_number(entry.path().filename().string());
      // With 31 frames, frame_000030.png is this run's last and stays, while frame_000031.png is
      // left over and goes.
      if (!tick || *tick < frames_) continue;
      // Looks at the entry itself, so a link is removed rather than followed, and a folder with a
      // frame's name stays.
      const auto kind = entry.symlink_status(error).type();
      if (kind == std::filesystem::file_type::regular ||
          kind == std::filesystem::file_type::symlink) {
        std::filesystem::remove(entry.path(), error);
      }
    }
  }

  static std::string frame_name(std::uint32_t tick) {
    char name[32];
    // Six digits are a minimum: tick 7 gives frame_000007.png, tick 1234567 gives
    // frame_1234567.png.
    std::snprintf(name, sizeof name, "frame_%06u.png", static_cast<unsigned>(tick));
    return name;
  }
  // The tick of a name that frame_name gives, exactly.
  static std::optional<std::uint32_t> frame_number(const std::string& name) {
    constexpr std::string_view kPrefix = "frame_";
    constexpr std::string_view kSuffix = ".png";
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
      return std::nullopt;
    }
    const std::string digits =
        name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    std::uint32_t tick = 0;
    const auto [end, failed] = std::from_chars(digits.data(), digits.data() + digits.size(), tick);
    // Formatting the number again rejects other spellings: frame_7.png parses as 7, but
    // frame_name(7) is frame_000007.png. Such files are not ours to remove.
    if (failed != std::errc{} || end != digits.data() + digits.size() || frame_name(tick) != name) {
      return std::nullopt;
    }
    return tick;
  }

 private:
  void remove_created_folder() {
    std::error_code error;
    if (created_) std::filesystem::remove(folder_, error);  // only when empty
  }

  std::filesystem::path folder_;
  std::filesystem::path staging_;
  int staging_lock_ = -1;  // held until staging_ is gone
  std::uint32_t frames_ = 0;
  bool created_ = false;
  bool complete_ = false;
};

HeadlessHost::Settings settings_for(const RenderOptions& options) {
  HeadlessHost::Settings settings;
  settings.speed = narrow16(options.speed_ms);
  settings.background_mode = options.background_mode;
  return settings;
}

// The still preview, as `/p` shows it in a host window as large as the options' screen.
void write_preview(const RenderOptions& options, const SpriteSheets& sheets, const Surface& desktop,
                   OutputFile& file) {
  HeadlessHost host(options.width, options.height, desktop, settings_for(options));
  ServedByOneCall events([&](Program&) {
    // The host has only the address of the picture it was shown, so the file is written inside the
    // callback, while the program is still there.
    const Surface* picture = host.still_picture();
    if (picture == nullptr) throw RenderFailure(tr("the preview showed no picture"));
    write_png(file.stream(), *picture, file.path().string());
    file.commit();
  });
  // This window number is the only one window_bounds answers for, and it gives the options' width
  // and height.
  const StartRequest preview{StartMode::preview, {kPreviewHostWindow}, {}};
  run_program({preview, host.parts(), events, sheets, random_for_monitor(options.seed)});
}

// The ticks of the started saver, each frame written where the options say.
void run_ticks(const RenderOptions& options, const SpriteSheets& sheets, const Surface& desktop,
               RenderStreams& streams, std::optional<OutputFile>& gif_file,
               std::optional<FrameFolder>& frame_folder, HeadlessHost& host, Program& program) {
  if (host.ended() || !program.saver_on) {
    throw RenderFailure(tr("the saver did not start on the virtual screen"));
  }

  std::optional<AnimatedGifWriter> gif;
  if (gif_file) {
    std::vector<const Surface*> kept;
    for (const Surface& sheet : sheets.pictures) {
      if (!sheet.empty()) kept.push_back(&sheet);
    }
    std::vector<const Surface*> reduced;
    // In mode 0 the desktop takes no palette entries; it may then be an empty surface as well.
    if (options.background_mode != 0) reduced.push_back(&desktop);
    // The interval is read after start-up and fixes the delay for the whole GIF.
    gif.emplace(gif_file->stream(), gif_file->path().string(), options.width, options.height,
                GifPalette(kept, reduced), gif_delay_centiseconds(host.tick_interval()));
  }

  // Start-up adds a frame: 30 ticks make 31. Widening before the addition keeps the largest 32-bit
  // count from wrapping to 0.
  const std::uint64_t frames = std::uint64_t{options.ticks} + 1;
  // With the trace on the same terminal, the redrawn line would be mixed into it.
  ProgressLine progress(
      streams.err, streams.err_is_terminal && !(options.trace && streams.out_is_terminal), frames);
  const auto emit = [&](std::uint32_t tick) {
    const Surface* frame = host.frames().latest();
    // Exactly one new frame per tick is required: after tick 5 the count must be 6. Otherwise an
    // old frame could be written a second time or one be lost.
    if (frame == nullptr || host.frames().frames() != static_cast<int>(tick) + 1) {
      throw RenderFailure(fill_in(tr("the frame pipeline did not present frame {tick}"),
                                  {{"tick", std::to_string(tick)}}));
    }
    if (options.trace) {
      streams.out << trace_line(tick, program.show) << '\n';
      check_trace(streams.out);
    }
    if (frame_folder) frame_folder->write(tick, *frame);
    if (gif) gif->add_frame(*frame);
    progress.update(std::uint64_t{tick} + 1);
    // Leaving by exception unwinds through the outputs' owners, so the frames written so far are
    // discarded.
    if (render_interrupted.load()) throw Interrupted{};
  };

  emit(0);  // start-up drew the first frame
  for (std::uint32_t tick = 1; tick <= options.ticks; ++tick) {
    host.tick(program);
    emit(tick);
  }
  progress.clear();
  // Flushing brings out a late write error before any output is put in place.
  if (options.trace) check_trace(streams.out.flush());
  if (gif) {
    // The trailer has to be in the stream before the file is committed.
    gif->finish();
    gif_file->commit();
  }
  if (frame_folder) frame_folder->complete();
}

// The saver as `/s` runs it, tick by tick on the virtual clock.
void animate(const RenderOptions& options, const SpriteSheets& sheets, const Surface& desktop,
             RenderStreams& streams, std::optional<OutputFile>& gif_file,
             std::optional<FrameFolder>& frame_folder) {
  // The scale is the virtual monitor's density, which the saver follows.
  HeadlessHost host(options.width, options.height, desktop, settings_for(options), options.scale);
  ServedByOneCall events([&](Program& program) {
    run_ticks(options, sheets, desktop, streams, gif_file, frame_folder, host, program);
  });
  run_program({request_for(StartMode::saver), host.parts(), events, sheets,
               random_for_monitor(options.seed)});
}

int report_interrupted(RenderStreams& streams) {
  streams.err << "nagiroo-render: " << tr("interrupted; nothing written") << '\n';
  const int signal_number = render_stop_signal.load();
  // SIGTERM is 15 and gives 143; SIGINT is 2 and gives 130.
  return 128 + (signal_number != 0 ? signal_number : SIGINT);
}

// Writing an output over the --desktop picture would destroy the input: refused, whether the
// name is the same, a link or another hard link to it, or a frame name in the --png-dir folder
// (which the run would replace or remove).
void refuse_outputs_onto_the_desktop(const RenderOptions& options) {
  if (!options.desktop_file) return;
  struct stat desktop {};
  // A desktop that is missing or no regular file is left to read_picture_file, which reports it.
  if (::stat(options.desktop_file->c_str(), &desktop) != 0 || !S_ISREG(desktop.st_mode)) return;
  const auto is_desktop = [&](const std::filesystem::path& path) {
    struct stat info {};
    // Device and inode together identify a file; stat follows links, so other names for the
    // picture match too.
    return ::stat(path.c_str(), &info) == 0 && info.st_dev == desktop.st_dev &&
           info.st_ino == desktop.st_ino;
  };
  const auto refuse = [&](const std::string& option, const std::string& name) {
    throw BadInput(
        fill_in(tr("{option} {file} is the --desktop picture {desktop}; writing it "
                   "would destroy the picture"),
                {{"option", option}, {"file", name}, {"desktop", *options.desktop_file}}));
  };
  if (options.gif_file && is_desktop(*options.gif_file)) refuse("--gif", *options.gif_file);
  if (options.png_file && is_desktop(*options.png_file)) refuse("--png", *options.png_file);
  if (!options.png_dir) return;
  std::error_code error;
  // If the folder does not exist yet, the error overload yields an empty loop.
  for (const auto& entry : std::filesystem::directory_iterator(*options.png_dir, error)) {
    if (FrameFolder::frame_number(entry.path().filename().string()) && is_desktop(entry.path())) {
      refuse("--png-dir", *options.png_dir);
    }
  }
}

}  // namespace

std::string trace_line(std::uint32_t tick, const Show& show) {
  const SceneRecord& m = show.record;
  const SpriteDraw& draw = show.last_draw;
  const bool drawn = draw.sheet != SheetId::none;
  std::ostringstream line;
  line << "tick=" << tick << " sheet=" << sheet_name(draw.sheet)
       << " frame=" << (drawn ? draw.frame : -1) << " x=" << (drawn ? draw.x : 0)
       << " y=" << (drawn ? draw.y : 0) << " scene=" << static_cast<int>(m.scene)
       << " phase=" << m.phase << " step=" << m.step
       << " drift=" << static_cast<long long>(std::nearbyint(m.drift))
       << " drift_tick=" << m.drift_tick << " seq_tick=" << m.seq_tick << " pos_x=" << m.pos_x
       << " pos_y=" << m.pos_y << " draws=" << show.random.draws();
  return line.str();
}

// The requested size applies to the synthetic desktop only; a picture file keeps its own.
Surface desktop_picture(const RenderOptions& options, int width, int height) {
  if (options.desktop_file) return read_picture_file(*options.desktop_file);
  Surface desktop(width, height);
  draw_synthetic_desktop(desktop);
  return desktop;
}

// Returns 0 on success, 2 for bad input, 1 for other failures, 141 when the trace's reader has
// gone, and 128 plus the signal after an interruption.
int render_main(std::span<const std::string_view> args, const SheetLoader& load_sheets,
                RenderStreams streams) {
  // Lives outside the try block because the out-of-memory message needs it.
  std::string size_text = "640x480";
  try {
    const RenderOptions options = parse_render_options(args);
    if (options.help) {
      streams.out << render_usage() << std::flush;
      return 0;
    }
    if (options.version) {
      streams.out << "nagiroo-render " NAGIROO_VERSION "\n" << std::flush;
      return 0;
    }
    size_text = std::to_string(options.width) + "x" + std::to_string(options.height);
    refuse_outputs_onto_the_desktop(options);
    const bool needs_desktop = options.desktop_file || options.background_mode != 0;
    // For a preview each side is raised separately: 1024x500 asks for a desktop of 1024x600. A
    // --desktop file is read even in mode 0, so a bad one is still reported.
    const Surface desktop =
        !needs_desktop    ? Surface()
        : options.preview ? desktop_picture(options, std::max(options.width, kPreviewScreenWidth),
                                            std::max(options.height, kPreviewScreenHeight))
                          : desktop_picture(options, options.width, options.height);

    // Outputs are opened before the work, so a bad path fails at once.
    std::optional<OutputFile> png_file;
    // The outputs belong to this block, so an exception destroys them, and with them their
    // temporary files, before a handler prints its message.
    std::optional<OutputFile> gif_file;
    std::optional<FrameFolder> frame_folder;
    if (options.png_file) png_file.emplace(*options.png_file, &render_interrupted);
    if (options.gif_file) gif_file.emplace(*options.gif_file, &render_interrupted);
    if (options.png_dir) frame_folder.emplace(*options.png_dir);

    SpriteSheets sheets;
    try {
      sheets = load_sheets();
    } catch (const std::exception& error) {
      // Rewrapping makes any fault in the built-in sheets exit with 1, even if the loader threw
      // BadInput.
      throw RenderFailure(
          fill_in(tr("the built-in sprite sheets: {reason}"), {{"reason", error.what()}}));
    }
    if (options.preview) {
      // Dereferenced without a test: a preview requires options.png_file to be set.
      write_preview(options, sheets, desktop, *png_file);
    } else {
      animate(options, sheets, desktop, streams, gif_file, frame_folder);
    }
    return 0;
  } catch (const Interrupted&) {
    return report_interrupted(streams);
  } catch (const TraceReaderGone&) {
    // 128 plus 13, the number of SIGPIPE: what a shell reports for a filter ended by a closed
    // pipe.
    return 141;
  } catch (const std::exception& error) {
    // A signal also breaks off a write or a wait, which then fails: that is the signal's end.
    if (render_interrupted.load()) return report_interrupted(streams);
    if (dynamic_cast<const BadInput*>(&error) != nullptr) {
      streams.err << "nagiroo-render: " << error.what() << '\n';
      return 2;
    }
    if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) {
      streams.err << "nagiroo-render: "
                  << fill_in(tr("not enough memory for a {size} screen"), {{"size", size_text}})
                  << '\n';
      return 1;
    }
    streams.err << "nagiroo-render: " << failure_text(error) << '\n';
    return 1;
  }
}

}  // namespace nagiroo
