// The run's place in the Wayland session: the one-copy claim and the run's end.
#pragma once

#include <string>

#include "engine/geometry.h"  // program/session.h uses it without including it
#include "program/session.h"

namespace nagiroo {
struct Program;
}

namespace nagiroo::posix {
class EventLoop;
}

namespace nagiroo::wayland {

class WaylandPointer;

// The one-copy claim on Wayland: a lock on a file in $XDG_RUNTIME_DIR named after the Wayland
// display, which the kernel lets go when the process ends. Wayland lets no client see
// another's windows or take a selection without a window, so a file lock stands in.
class SaverLock final : public InstanceClaim {
 public:
  SaverLock();
  ~SaverLock() override;
  SaverLock(const SaverLock&) = delete;
  SaverLock& operator=(const SaverLock&) = delete;

  // Takes it for the rest of the run, testing and taking in one step; false when another
  // process has it.
  bool claim_single_instance() override;
  // Another process holds it.
  bool other_instance_running() override;

 private:
  std::string path_;
  int fd_ = -1;
  bool taken_ = false;
};

// The run's end: asked for by the program or by a termination signal, or the program's own.
class WaylandSession final : public ProgramEnd {
 public:
  WaylandSession(posix::EventLoop& loop, WaylandPointer& pointer)
      : loop_(loop), pointer_(pointer) {}

  // The program whose end counts too.
  void attach(const Program& program) { program_ = &program; }
  // nullptr before attach.
  const Program* program() const { return program_; }
  // The pointer goes free and the loop stops.
  void end_program() override;
  // A termination signal came: the loop stops, the pointer as it is.
  void end_by_signal();
  // The run has ended, or the program has.
  bool finished() const;

  SaverLock& claim() { return lock_; }

 private:
  posix::EventLoop& loop_;
  WaylandPointer& pointer_;
  const Program* program_ = nullptr;
  SaverLock lock_;
  bool ended_ = false;
};

}  // namespace nagiroo::wayland
