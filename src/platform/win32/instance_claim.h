// The one-copy guard on Windows: a named mutex of the logon session.
#pragma once

#include "platform/win32/windows_api.h"

#include "program/session.h"

namespace nagiroo::win32 {

class Win32InstanceClaim final : public InstanceClaim {
 public:
  Win32InstanceClaim() = default;
  Win32InstanceClaim(const Win32InstanceClaim&) = delete;
  Win32InstanceClaim& operator=(const Win32InstanceClaim&) = delete;
  ~Win32InstanceClaim() override;

  bool claim_single_instance() override;
  bool other_instance_running() override;

 private:
  HANDLE mutex_ = nullptr;  // while held
};

}  // namespace nagiroo::win32
