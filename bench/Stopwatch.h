// Timing helpers of the benchmark programs that have a main of their own.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace zerevuviv::bench {

using Clock = std::chrono::steady_clock;

inline double Milliseconds(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of the values, -1 when there are none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace zerevuviv::bench
