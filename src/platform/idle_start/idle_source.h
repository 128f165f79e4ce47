// What tells the idle watch that the user has left the session alone long enough.
#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace nagiroo::idle_start {

using Clock = std::chrono::steady_clock;

// What a source says when asked.
struct IdleCheck {
  bool idle = false;
  // When it is worth asking again without an event on its descriptor; -1 ms: only then.
  std::chrono::milliseconds ask_again_in{-1};
};

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // What it is, for messages: "ext-idle-notify-v1", "X11's MIT-SCREEN-SAVER" ...
  virtual std::string name() const = 0;
  // Times the threshold anew from now at the latest: at the start and after each saver.
  virtual void arm() = 0;
  virtual IdleCheck check() = 0;
  // Its descriptor to poll for reading (-1: none), and the handling of what came on it; false
  // once its display or bus is gone.
  virtual int fd() const = 0;
  virtual bool dispatch() = 0;
};

}  // namespace nagiroo::idle_start
