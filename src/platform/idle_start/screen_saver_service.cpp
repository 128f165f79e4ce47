/*
 * Keeps the list of inhibitions that hold the saver off. sd-bus calls the static handlers with the
 * service as `self` while the bus is being processed: Inhibit adds an entry under a new cookie,
 * UnInhibit erases it, and a connection's departure erases all entries it made. The watch only
 * asks whether the list is empty.
 */
#include "platform/idle_start/screen_saver_service.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace nagiroo::idle_start {
namespace {

// Both the bus name and the interface name of the two objects.
constexpr const char* kName = "org.freedesktop.ScreenSaver";

}  // namespace

// The objects and the match are set up before the name is requested, so that a player that finds
// the name can already call the methods, and its departure is already noticed.
ScreenSaverService::ScreenSaverService(SessionBus& bus, Claim& claim) : bus_(bus) {
  // Static because sd-bus keeps a pointer to the table instead of copying it.
  static const sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ss", "u", &ScreenSaverService::inhibit, SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_METHOD("UnInhibit", "u", "", &ScreenSaverService::uninhibit,
                    SD_BUS_VTABLE_UNPRIVILEGED),
      SD_BUS_VTABLE_END};
  sd_bus* connection = bus.get();
  // Set in advance, so that each early return below reports a failure.
  claim = Claim::failed;
  const char* paths[] = {"/org/freedesktop/ScreenSaver", "/ScreenSaver"};
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    if (sd_bus_add_object_vtable(connection, &objects_[i], paths[i], kName, kVtable, this) < 0) {
      return;
    }
  }
  if (sd_bus_match_signal(connection, &owner_match_, "org.freedesktop.DBus",
                          "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                          &ScreenSaverService::name_owner_changed, this) < 0) {
    return;
  }
  // Without the queue flag the bus refuses a name someone holds.
  const int result = sd_bus_request_name(connection, kName, 0);
  if (result == -EEXIST) {
    claim = Claim::taken_by_another;
  } else if (result >= 0) {
    claim = Claim::owned;
  }
}

ScreenSaverService::~ScreenSaverService() {
  // The name goes before the objects that serve it. Slots still null after an early return in the
  // constructor are fine for sd_bus_slot_unref.
  sd_bus_release_name(bus_.get(), kName);
  sd_bus_slot_unref(owner_match_);
  for (sd_bus_slot* slot : objects_) sd_bus_slot_unref(slot);
}

int ScreenSaverService::inhibit(sd_bus_message* message, void* self, sd_bus_error* error) {
  auto& service = *static_cast<ScreenSaverService*>(self);
  const char* application = nullptr;
  const char* reason = nullptr;
  // A negative result returned from a handler becomes the error reply to the caller.
  if (const int result = sd_bus_message_read(message, "ss", &application, &reason); result < 0) {
    return result;
  }
  const char* sender = sd_bus_message_get_sender(message);
  if (sender == nullptr) {
    return sd_bus_error_set(error, SD_BUS_ERROR_ACCESS_DENIED, "an inhibition needs a caller");
  }
  // The limit is shared by all callers. It also bounds the search below, since at most 1023
  // cookies can be taken when it starts.
  if (service.inhibitions_.size() >= kMostInhibitions) {
    return sd_bus_error_set(error, SD_BUS_ERROR_LIMITS_EXCEEDED, "too many inhibitions");
  }
  // Cookies are never 0, and one still held is never given again.
  do {
    // Unsigned, so it wraps: after 4294967295 comes 0, which is skipped, then 1, or 2 if 1 is
    // still held.
    ++service.last_cookie_;
  } while (service.last_cookie_ == 0 || service.inhibitions_.contains(service.last_cookie_));
  // Stored as a string of its own, because `sender` points into the message.
  service.inhibitions_[service.last_cookie_] = sender;
  return sd_bus_reply_method_return(message, "u", service.last_cookie_);
}

int ScreenSaverService::uninhibit(sd_bus_message* message, void* self, sd_bus_error* error) {
  auto& service = *static_cast<ScreenSaverService*>(self);
  std::uint32_t cookie = 0;
  if (const int result = sd_bus_message_read(message, "u", &cookie); result < 0) return result;
  const char* sender = sd_bus_message_get_sender(message);
  const auto held = service.inhibitions_.find(cookie);
  // Only the caller that made an inhibition ends it.
  if (held == service.inhibitions_.end() || sender == nullptr || held->second != sender) {
    return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "no such inhibition of the caller");
  }
  service.inhibitions_.erase(held);
  return sd_bus_reply_method_return(message, "");
}

int ScreenSaverService::name_owner_changed(sd_bus_message* message, void* self, sd_bus_error*) {
  auto& service = *static_cast<ScreenSaverService*>(self);
  const char* name = nullptr;
  const char* old_owner = nullptr;
  const char* new_owner = nullptr;
  if (sd_bus_message_read(message, "sss", &name, &old_owner, &new_owner) < 0) return 0;
  // A unique name that goes: its connection has left the bus.
  if (name[0] != ':' || new_owner[0] != '\0') return 0;
  std::erase_if(service.inhibitions_,
                [&](const auto& inhibition) { return inhibition.second == name; });
  return 0;
}

}  // namespace nagiroo::idle_start
