#include "platform/wayland/output_window.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/frame_pipeline.h"
#include "fractional-scale-v1-client-protocol.h"
#include "platform/posix/resident_memory.h"
#include "platform/wayland/layer_shell_protocol.h"
#include "platform/wayland/wayland_display.h"
#include "program/translation.h"
#include "viewporter-client-protocol.h"
#include "xdg-shell-client-protocol.h"

namespace nagiroo::wayland {
namespace {

OutputWindow& window_of(void* data) {
  return *static_cast<OutputWindow*>(data);
}

// More stale rectangles than this are merged into their bounding rectangle.
constexpr std::size_t kMaxStaleRects = 8;

// Adds `area` to a list of rectangles, merged into one when the list grows long.
void add_area(std::vector<Rect>& areas, const Rect& area) {
  if (area.empty()) return;
  if (areas.size() >= kMaxStaleRects) {
    Rect all = area;
    for (const Rect& rect : areas) all = bounding_union(all, rect);
    areas.assign(1, all);
    return;
  }
  areas.push_back(area);
}

}  // namespace

// The mapping of a buffer's memory; it lives as long as the buffer or a surface over it.
class ShmPixels final : public PixelStore {
 public:
  ShmPixels(void* memory, std::size_t bytes) : memory_(memory), bytes_(bytes) {}
  ~ShmPixels() override { munmap(memory_, bytes_); }
  ShmPixels(const ShmPixels&) = delete;
  ShmPixels& operator=(const ShmPixels&) = delete;
  std::uint32_t* pixels() override { return static_cast<std::uint32_t*>(memory_); }
  void will_be_overwritten() override { posix::make_resident_for_writing(memory_, bytes_); }

 private:
  void* memory_;
  std::size_t bytes_;
};

ShmBuffer::ShmBuffer(WaylandDisplay& display, int width, int height, OutputWindow* owner)
    : width_(width), height_(height), owner_(owner) {
  static const wl_buffer_listener listener = {
      .release =
          [](void* data, wl_buffer*) {
            auto& buffer = *static_cast<ShmBuffer*>(data);
            buffer.busy_ = false;
            if (buffer.owner_ != nullptr) buffer.owner_->buffer_released(buffer);
          },
  };
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  const int fd = memfd_create("nagiroo-frame", MFD_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    throw std::system_error(error, std::generic_category(),
                            tr("cannot make a frame buffer (memfd_create)"));
  }
  if (ftruncate(fd, static_cast<off_t>(bytes)) < 0) {
    const int error = errno;
    close(fd);
    throw std::system_error(error, std::generic_category(),
                            tr("cannot size a frame buffer (ftruncate)"));
  }
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    const int error = errno;
    close(fd);
    throw std::system_error(error, std::generic_category(), tr("cannot map a frame buffer (mmap)"));
  }
  try {
    pixels_ = std::make_shared<ShmPixels>(memory, bytes);
  } catch (...) {
    munmap(memory, bytes);
    close(fd);
    throw;
  }
  wl_shm_pool* pool = wl_shm_create_pool(display.shm(), fd, static_cast<std::int32_t>(bytes));
  // XRGB8888 is 0x00RRGGBB in native order: a Surface's own pixels.
  buffer_ = wl_shm_pool_create_buffer(pool, 0, width, height, static_cast<std::int32_t>(stride),
                                      WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(buffer_, &listener, this);
  stale_.push_back(Rect{0, 0, width, height});  // black, as a new file is zero
}

ShmBuffer::~ShmBuffer() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
}

Surface ShmBuffer::surface(Surface::StoreStart start) const {
  return Surface(width_, height_, pixels_, start);
}

bool ShmBuffer::holds(const Surface& frame) const {
  return frame.store() == pixels_.get();
}

void ShmBuffer::add_stale(const Rect& area) {
  add_area(stale_, intersect(area, Rect{0, 0, width_, height_}));
}

void ShmBuffer::note_written(const Rect& area) {
  add_area(written_, intersect(area, Rect{0, 0, width_, height_}));
}

void ShmBuffer::release_black_pages() {
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  auto* base = reinterpret_cast<unsigned char*>(pixels_->pixels());
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
  const std::size_t bytes = row_bytes * static_cast<std::size_t>(height_);
  std::vector<unsigned char> resident;
  for (const Rect& area : written_) {
    const std::size_t first =
        (static_cast<std::size_t>(area.y) * row_bytes + static_cast<std::size_t>(area.x) * 4) /
        page * page;
    const std::size_t last_byte = static_cast<std::size_t>(area.y + area.h - 1) * row_bytes +
                                  static_cast<std::size_t>(area.x + area.w) * 4;
    const std::size_t end = std::min((last_byte + page - 1) / page * page, bytes / page * page);
    if (end <= first) continue;
    const std::size_t pages = (end - first) / page;
    resident.resize(pages);
    // Pages never touched hold no memory: only those that do are read.
    if (mincore(base + first, end - first, resident.data()) != 0) continue;
    std::size_t run = pages;  // the first of a run of black pages, or none
    for (std::size_t i = 0; i <= pages; ++i) {
      bool black = false;
      if (i < pages && (resident[i] & 1) != 0) {
        const auto* words = reinterpret_cast<const std::uint64_t*>(base + first + i * page);
        black = std::all_of(words, words + page / 8, [](std::uint64_t word) { return word == 0; });
      }
      if (black && run == pages) run = i;
      if (!black && run != pages) {
        // Black reads as black again from a hole, for the compositor as for us.
        madvise(base + first + run * page, (i - run) * page, MADV_REMOVE);
        run = pages;
      }
    }
  }
  written_.clear();
}

void ShmBuffer::catch_up(const Surface& frame) {
  for (const Rect& stale : stale_) {
    const Rect area = intersect(stale, frame.bounds());
    if (area.empty()) continue;
    note_written(area);
    std::uint32_t* pixels = pixels_->pixels();
    for (int y = area.y; y < area.y + area.h; ++y) {
      std::memcpy(pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                      static_cast<std::size_t>(area.x),
                  frame.row(y) + area.x, static_cast<std::size_t>(area.w) * 4);
    }
  }
  stale_.clear();
}

const xdg_surface_listener OutputWindow::kXdgSurfaceListener = {
    .configure =
        [](void* data, xdg_surface* surface, std::uint32_t serial) {
          xdg_surface_ack_configure(surface, serial);
          OutputWindow& window = window_of(data);
          window.update_viewport();
          window.configure();
        },
};

const xdg_toplevel_listener OutputWindow::kToplevelListener = {
    .configure =
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
          OutputWindow& window = window_of(data);
          window.logical_width_ = width;
          window.logical_height_ = height;
          window.fullscreen_ = false;
          const auto* state = static_cast<const std::uint32_t*>(states->data);
          for (std::size_t i = 0; i < states->size / sizeof(std::uint32_t); ++i) {
            window.fullscreen_ = window.fullscreen_ || state[i] == XDG_TOPLEVEL_STATE_FULLSCREEN;
          }
        },
    .close = [](void* data, xdg_toplevel*) { window_of(data).close_requested_ = true; },
    .configure_bounds = [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    .wm_capabilities = [](void*, xdg_toplevel*, wl_array*) {},
};

const zwlr_layer_surface_v1_listener OutputWindow::kLayerSurfaceListener = {
    .configure =
        [](void* data, zwlr_layer_surface_v1* surface, std::uint32_t serial, std::uint32_t width,
           std::uint32_t height) {
          zwlr_layer_surface_v1_ack_configure(surface, serial);
          OutputWindow& window = window_of(data);
          window.logical_width_ = static_cast<int>(width);
          window.logical_height_ = static_cast<int>(height);
          window.fullscreen_ = true;  // anchored to every edge of its output
          window.update_viewport();
          window.configure();
        },
    // The compositor took the surface away: sway does when its output goes, just before it
    // removes the output, whose window then goes with it. It asks no end of the run.
    .closed = [](void*, zwlr_layer_surface_v1*) {},
};

OutputWindow::OutputWindow(WaylandDisplay& display, Output& output, std::string_view title)
    : display_(display),
      output_(output),
      reported_size_{output.pixel_width(), output.pixel_height()} {
  static const wp_fractional_scale_v1_listener fractional_listener = {
      .preferred_scale = [](void* data, wp_fractional_scale_v1*,
                            std::uint32_t scale) { window_of(data).preferred_scale_120_ = scale; },
  };
  surface_ = wl_compositor_create_surface(display.compositor());
  if (display.layer_shell() != nullptr) {
    layer_surface_ =
        zwlr_layer_shell_v1_get_layer_surface(display.layer_shell(), surface_, output.proxy,
                                              ZWLR_LAYER_SHELL_V1_LAYER_OVERLAY, "nagiroo");
    zwlr_layer_surface_v1_add_listener(layer_surface_, &kLayerSurfaceListener, this);
    // Anchored to every edge at size 0: the whole output, over other surfaces' exclusive zones.
    zwlr_layer_surface_v1_set_anchor(
        layer_surface_, ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM |
                            ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT | ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
    zwlr_layer_surface_v1_set_size(layer_surface_, 0, 0);
    zwlr_layer_surface_v1_set_exclusive_zone(layer_surface_, -1);
    // 1 is "exclusive" in every version (a boolean before version 4).
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface_, 1);
  } else {
    xdg_surface_ = xdg_wm_base_get_xdg_surface(display.wm_base(), surface_);
    xdg_surface_add_listener(xdg_surface_, &kXdgSurfaceListener, this);
    toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    if (!title.empty()) xdg_toplevel_set_title(toplevel_, std::string(title).c_str());
    xdg_toplevel_set_app_id(toplevel_, "nagiroo");
    xdg_toplevel_set_fullscreen(toplevel_, output.proxy);
  }
  if (display.viewporter() != nullptr) {
    // Buffers in the output's own pixels; the viewport maps them onto the logical size the
    // compositor gives. At a fractional scale no integer buffer scale fits the output.
    if (display.fractional_scale() != nullptr) {
      fractional_scale_ =
          wp_fractional_scale_manager_v1_get_fractional_scale(display.fractional_scale(), surface_);
      wp_fractional_scale_v1_add_listener(fractional_scale_, &fractional_listener, this);
    }
    viewport_ = wp_viewporter_get_viewport(display.viewporter(), surface_);
  } else if (output.scale > 1 && display.compositor_version() >= 3) {
    wl_surface_set_buffer_scale(surface_, output.scale);
  }
  display.add_surface(surface_);
  wl_surface_commit(surface_);  // asks for the first configure
}

OutputWindow::~OutputWindow() {
  if (frame_callback_ != nullptr) wl_callback_destroy(frame_callback_);
  display_.remove_surface(surface_);
  buffers_.clear();
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  if (fractional_scale_ != nullptr) wp_fractional_scale_v1_destroy(fractional_scale_);
  if (layer_surface_ != nullptr) zwlr_layer_surface_v1_destroy(layer_surface_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  wl_surface_destroy(surface_);
}

void OutputWindow::request_focus_again() {
  if (layer_surface_ != nullptr) {
    if (!configured_) return;  // its first commit asks for the keyboard anyway
    zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface_, 1);
    wl_surface_commit(surface_);
    return;
  }
  xdg_toplevel_unset_fullscreen(toplevel_);
  xdg_toplevel_set_fullscreen(toplevel_, output_.proxy);
}

void OutputWindow::ask_for_frame_callback() {
  // One question at a time: the compositor answers it when it next draws the surface.
  if (frame_callback_ != nullptr) return;
  static const wl_callback_listener listener = {
      .done =
          [](void* data, wl_callback* callback, std::uint32_t) {
            OutputWindow& window = window_of(data);
            wl_callback_destroy(callback);
            window.frame_callback_ = nullptr;
            window.frame_asked_at_.reset();
          },
  };
  frame_callback_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_callback_, &listener, this);
  frame_asked_at_ = std::chrono::steady_clock::now();
}

bool OutputWindow::unseen(std::chrono::steady_clock::time_point now) const {
  return frame_asked_at_ && now - *frame_asked_at_ >= kUnseenAfter;
}

void OutputWindow::look_under_pointer_again() {
  // sway 1.10 looks for the surface under the pointer as a layer surface maps, before its first
  // buffer is in the scene, and finds none: the pointer would enter only on its first motion,
  // with the cursor shown till then. It looks again after a change of keyboard focus, which
  // giving the keyboard away and taking it back at once makes.
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface_, 0);
  wl_surface_commit(surface_);
  zwlr_layer_surface_v1_set_keyboard_interactivity(layer_surface_, 1);
  wl_surface_commit(surface_);
}

double OutputWindow::scale() const {
  if (preferred_scale_120_ != 0) return preferred_scale_120_ / 120.0;
  return output_.scale;
}

Size OutputWindow::pixel_size() const {
  const Size whole{output_.pixel_width(), output_.pixel_height()};
  // Before the compositor has made it fullscreen (sway first gives the size of a tile), the
  // size is not the one it will have.
  if (!fullscreen_ || logical_width_ <= 0 || logical_height_ <= 0) return whole;
  // The pixels a logical unit of the surface holds: the preferred scale; without one, where
  // the viewport maps the buffer onto the logical size, the ratio of the side the compositor
  // shortened least (a panel takes one side); without a viewport, the buffer scale.
  double at = 1;
  if (preferred_scale_120_ != 0) {
    at = preferred_scale_120_ / 120.0;
  } else if (viewport_ != nullptr) {
    at = std::min(static_cast<double>(whole.w) / logical_width_,
                  static_cast<double>(whole.h) / logical_height_);
  } else if (output_.scale > 1 && display_.compositor_version() >= 3) {
    at = output_.scale;
  }
  // A logical size rounded from the whole output's is the whole output.
  const auto covers = [at](int logical, int pixels) {
    return std::abs(logical - pixels / at) < 1.0;
  };
  if (covers(logical_width_, whole.w) && covers(logical_height_, whole.h)) return whole;
  // Never larger than the output: cage gives each toplevel the size of all its outputs
  // together, and shows them all at the first output's corner.
  return {std::min(whole.w, static_cast<int>(std::lround(logical_width_ * at))),
          std::min(whole.h, static_cast<int>(std::lround(logical_height_ * at)))};
}

bool OutputWindow::take_size_change() {
  const Size now = pixel_size();
  const bool changed = now != reported_size_;
  reported_size_ = now;
  return changed;
}

void OutputWindow::update_viewport() {
  if (viewport_ == nullptr || latest_ == nullptr) return;
  // Without a size from the compositor, the buffer at the preferred scale.
  const double at = scale();
  const int w =
      logical_width_ > 0 ? logical_width_ : static_cast<int>(std::lround(latest_->width() / at));
  const int h =
      logical_height_ > 0 ? logical_height_ : static_cast<int>(std::lround(latest_->height() / at));
  wp_viewport_set_destination(viewport_, std::max(w, 1), std::max(h, 1));
}

void OutputWindow::configure() {
  configured_ = true;
  display_.layout_changed();
  if (!shown_) return;
  if (latest_ != nullptr && !latest_committed_) {
    commit();
  } else {
    wl_surface_commit(surface_);  // the acknowledged state, with the buffer it has
  }
}

ShmBuffer* OutputWindow::free_buffer(int width, int height) {
  for (const auto& buffer : buffers_) {
    if (!buffer->busy() && buffer.get() != latest_ && buffer.get() != work_) return buffer.get();
  }
  const int limit = kMaxBuffers + (work_ != nullptr ? 1 : 0);
  if (static_cast<int>(buffers_.size()) >= limit) return nullptr;
  return add_copy_buffer(width, height);
}

void OutputWindow::drop_buffers() {
  buffers_.clear();
  work_ = nullptr;
  spare_ = nullptr;
  latest_ = nullptr;
  attached_ = nullptr;
  copy_wanted_ = false;
  copy_work_ = false;
  needs_whole_damage_ = true;
}

Surface OutputWindow::frame_surface(int width, int height) {
  if (width <= 0 || height <= 0) return Surface(width, height);
  if (work_ == nullptr || work_->width() != width || work_->height() != height) {
    // A new size: new buffers, shown whole.
    drop_buffers();
    buffers_.push_back(std::make_unique<ShmBuffer>(display_, width, height, this));
    work_ = buffers_.back().get();
    work_drawn_.clear();
    work_untouched_ = true;
  }
  // Fresh memory is black: pages no frame draws in stay untouched. Every write into a surface
  // handed out is presented before the next is asked for.
  return work_->surface(work_untouched_ ? Surface::StoreStart::black : Surface::StoreStart::as_is);
}

ShmBuffer* OutputWindow::add_copy_buffer(int width, int height) {
  buffers_.push_back(std::make_unique<ShmBuffer>(display_, width, height, this));
  ShmBuffer* copy = buffers_.back().get();
  // Both were black at first: the copy differs from the work buffer only where frames drew.
  if (work_ != nullptr) copy->set_stale(work_drawn_);
  return copy;
}

void OutputWindow::free_work_buffer() {
  if (work_ == nullptr || !work_->busy()) return;
  compositor_keeps_buffers_ = true;
  show_copy_of_work();
}

void OutputWindow::stop_showing_work_buffer() {
  if (work_ == nullptr || copy_work_) return;
  copy_work_ = true;
  copy_wanted_ = false;
  if (latest_ == work_) latest_ = attached_ != work_ ? attached_ : nullptr;
}

void OutputWindow::show_copy_of_work() {
  if (work_ == nullptr || copy_work_ || attached_ != work_) return;
  if (spare_ == nullptr) spare_ = add_copy_buffer(work_->width(), work_->height());
  copy_wanted_ = true;
  if (!spare_->busy()) buffer_released(*spare_);
}

void OutputWindow::buffer_released(ShmBuffer& buffer) {
  if (&buffer != spare_ || !copy_wanted_) return;
  copy_wanted_ = false;
  // A later frame may have gone out meanwhile; the copy follows only the one on screen.
  if (work_ == nullptr || attached_ != work_ || !work_->busy()) return;
  spare_->catch_up(work_->surface());
  wl_surface_attach(surface_, spare_->buffer(), 0, 0);
  // The same picture as before, but a compositor that sees no damage may keep reading the old
  // buffer (wlroots does) and never give it back: the latest frame's change is damaged again.
  const Rect damage = last_damage_.empty() ? Rect{0, 0, 1, 1} : last_damage_;
  if (display_.compositor_version() >= 4) {
    wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.w, damage.h);
  } else {
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  wl_surface_commit(surface_);
  spare_->set_busy();
  attached_ = spare_;
}

void OutputWindow::present(const Surface& frame, const Rect& changed) {
  if (frame.empty()) return;
  const bool in_work = work_ != nullptr && work_->holds(frame);
  if (!in_work && work_ != nullptr) {
    // Frames come from elsewhere now: the work buffer becomes one to copy them into.
    work_->add_stale(frame.bounds());
    work_ = nullptr;
    copy_work_ = false;
  }
  if (!in_work && !buffers_.empty() &&
      (buffers_.front()->width() != frame.width() ||
       buffers_.front()->height() != frame.height())) {
    drop_buffers();  // a new size: new buffers, shown whole
  }
  const Rect area = intersect(changed, frame.bounds());
  if (in_work) {
    add_area(work_drawn_, area);
    if (frame.holds_pixels()) work_untouched_ = false;
    work_->note_written(area);
  }
  if (++frames_since_page_release_ >= kFramesPerPageRelease) {
    frames_since_page_release_ = 0;
    for (const auto& buffer : buffers_) buffer->release_black_pages();
  }
  if (area.empty() && latest_ != nullptr) return;
  pending_damage_ = bounding_union(pending_damage_, area);
  // The work buffer holds every frame; the others fall behind.
  for (const auto& buffer : buffers_) {
    if (buffer.get() != work_) buffer->add_stale(area);
  }
  if (in_work && !copy_work_) {
    // The frame is the buffer itself.
    latest_ = work_;
    latest_committed_ = false;
    if (shown_ && configured_) {
      commit();
      if (compositor_keeps_buffers_) show_copy_of_work();
    }
    return;
  }
  ShmBuffer* target = latest_ != nullptr && !latest_committed_
                          ? latest_
                          : free_buffer(frame.width(), frame.height());
  if (target == nullptr) return;  // every buffer is the compositor's: the change waits
  target->catch_up(frame);
  latest_ = target;
  latest_committed_ = false;
  if (shown_ && configured_) commit();
}

void OutputWindow::show() {
  shown_ = true;
  if (configured_ && latest_ != nullptr && !latest_committed_) commit();
}

void OutputWindow::hide() {
  // Frames wait from now on. A surface once on the screen stays there with its last frame:
  // mapping it again after an unmap is not something every compositor gets right.
  shown_ = false;
}

void OutputWindow::commit() {
  update_viewport();
  wl_surface_attach(surface_, latest_->buffer(), 0, 0);
  const Rect whole{0, 0, latest_->width(), latest_->height()};
  const Rect damage = needs_whole_damage_ ? whole : intersect(pending_damage_, whole);
  last_damage_ = needs_whole_damage_ ? Rect{} : damage;
  if (display_.compositor_version() >= 4) {
    if (!damage.empty()) wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.w, damage.h);
  } else {
    wl_surface_damage(surface_, 0, 0, INT32_MAX, INT32_MAX);
  }
  ask_for_frame_callback();
  wl_surface_commit(surface_);
  if (layer_surface_ != nullptr && !mapped_) look_under_pointer_again();
  mapped_ = true;
  latest_->set_busy();
  attached_ = latest_;
  latest_committed_ = true;
  pending_damage_ = Rect{};
  needs_whole_damage_ = false;
}

}  // namespace nagiroo::wayland
