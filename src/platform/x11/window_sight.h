// Whether anything of a window can be seen, as the server's events tell it.
#pragma once

#include <X11/Xlib.h>

namespace nagiroo::x11 {

// A window counts as seen until the server tells otherwise: it is unmapped (or its host window
// is), or another window lies over all of it (VisibilityNotify, VisibilityFullyObscured). The
// window must select StructureNotifyMask and VisibilityChangeMask, its host StructureNotifyMask.
class WindowSight {
 public:
  // Takes note of `event` where it concerns `window` or its host window `host` (None: none).
  void observe(const XEvent& event, Window window, Window host = None) {
    if (window == None) return;
    switch (event.type) {
      case VisibilityNotify:
        if (event.xvisibility.window == window) {
          obscured_ = event.xvisibility.state == VisibilityFullyObscured;
        }
        break;
      case MapNotify:
        if (event.xmap.window == window) mapped_ = true;
        if (host != None && event.xmap.window == host) host_mapped_ = true;
        break;
      case UnmapNotify:
        if (event.xunmap.window == window) mapped_ = false;
        if (host != None && event.xunmap.window == host) host_mapped_ = false;
        break;
      default:
        break;
    }
  }
  bool seen() const { return mapped_ && host_mapped_ && !obscured_; }

 private:
  bool mapped_ = true;
  bool host_mapped_ = true;
  bool obscured_ = false;
};

}  // namespace nagiroo::x11
