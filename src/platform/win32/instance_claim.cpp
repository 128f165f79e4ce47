#include "platform/win32/instance_claim.h"

namespace nagiroo::win32 {
namespace {

// Only this program makes a mutex of this name; one per logon session.
constexpr wchar_t kInstanceMutex[] = L"Local\\Nagiroo screen saver, one copy";

}  // namespace

Win32InstanceClaim::~Win32InstanceClaim() {
  if (mutex_ != nullptr) CloseHandle(mutex_);
}

bool Win32InstanceClaim::claim_single_instance() {
  if (mutex_ != nullptr) return true;
  // Creating the mutex and learning that it existed are one step of the system.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kInstanceMutex);
  if (mutex == nullptr) return other_instance_running() ? refuse() : true;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return refuse();
  }
  mutex_ = mutex;  // held until the process ends
  return true;
}

bool Win32InstanceClaim::refuse() {
  if (when_refused_) when_refused_();
  return false;
}

bool Win32InstanceClaim::other_instance_running() {
  if (mutex_ != nullptr) return false;
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, kInstanceMutex);
  if (mutex == nullptr) return false;
  CloseHandle(mutex);
  return true;
}

}  // namespace nagiroo::win32
