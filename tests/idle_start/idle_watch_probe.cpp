// The idle watch with a saver of the test's choosing: idle_watch_probe MILLISECONDS SAVER.
#include <chrono>
#include <cstdlib>

#include "platform/idle_start/idle_watch.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::chrono::milliseconds threshold(std::atoll(argv[1]));
  return nagiroo::idle_start::watch_and_start(threshold, argv[2]);
}
