/*
 * Settles how many threads to use: a positive request passes uncapped, anything else gives the
 * core count limited by the environment variable.
 */
#include "threads/ThreadCount.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

namespace zerevuviv {

namespace {

// A positive decimal number, or 0 for anything else.
int PositiveNumber(const char* text) {
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 1) return 0;
  return int(std::min<long>(value, 1 << 16));
}

}  // namespace

int AvailableThreads() {
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
  const int cores = std::max(1, int(std::thread::hardware_concurrency()));
  const int cap = PositiveNumber(std::getenv(ThreadsVariable));
  return cap > 0 ? std::min(cores, cap) : cores;
}

int ThreadsFor(int requested) { return requested > 0 ? requested : AvailableThreads(); }

}  // namespace zerevuviv
