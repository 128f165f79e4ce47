// The Windows front end's parts, made together and handed to the program as its Host.
#pragma once

#include "platform/win32/windows_api.h"

#include "platform/win32/dialog_host.h"
#include "platform/win32/instance_claim.h"
#include "platform/win32/monitor_window.h"
#include "platform/win32/monitors.h"
#include "platform/win32/password_services.h"
#include "platform/win32/pointer.h"
#include "platform/win32/registry_settings.h"
#include "platform/win32/saver_window.h"
#include "platform/win32/screen_density.h"
#include "platform/win32/session.h"
#include "program/host.h"
#include "startup/start_request.h"

namespace nagiroo::win32 {

// Windows has every part.
class Win32Host {
 public:
  // Shaped by the start in two ways: the dialog of /c:HWND is owned by and modal to HWND, and
  // a second /c brings the first one's dialog to the front.
  Win32Host(HINSTANCE instance, const StartRequest& request);
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  Host parts();
  FrontEndEvents& events() { return session_; }

 private:
  RegistrySettingsStore settings_;
  Win32Screen screen_;
  Win32Pointer pointer_;
  Win32InstanceClaim instance_claim_;
  Win32MonitorList monitor_list_;
  // The session ends the run when the windows below go; it holds them by reference only.
  Win32Session session_;
  Win32SaverWindow saver_window_;
  Win32MonitorWindows monitor_windows_;
  Win32Password password_;
  Win32DialogHost dialog_host_;  // goes first: the dialog closes before the saver window
};

}  // namespace nagiroo::win32
