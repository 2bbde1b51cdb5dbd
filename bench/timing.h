#pragma once
// What the benchmark programs that time whole operations by hand share: the seconds one call
// takes, and the median of several.
#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtiming {

template <typename F>
double seconds(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace benchtiming
