// The one-copy guard on Windows: a named mutex of the logon session.
#pragma once

#include "platform/win32/windows_api.h"

#include <functional>

#include "program/session.h"

namespace nagiroo::win32 {

class Win32InstanceClaim final : public InstanceClaim {
 public:
  // `when_refused` runs when a claim is refused: another copy holds it.
  explicit Win32InstanceClaim(std::function<void()> when_refused = {})
      : when_refused_(std::move(when_refused)) {}
  Win32InstanceClaim(const Win32InstanceClaim&) = delete;
  Win32InstanceClaim& operator=(const Win32InstanceClaim&) = delete;
  ~Win32InstanceClaim() override;

  bool claim_single_instance() override;
  bool other_instance_running() override;

 private:
  bool refuse();

  std::function<void()> when_refused_;
  HANDLE mutex_ = nullptr;  // while held
};

}  // namespace nagiroo::win32
