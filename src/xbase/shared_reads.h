#pragma once
// How long a table open in shared use reuses what it read before it looks at the file again
// for other opens' changes: the rows of its kept blocks (file_store.h) and the nodes of its
// index (cdx/table_index.h). What it reads is always whole (rows and the count under the rows
// byte, nodes under the index file's lock); it may be this old. A walk that starts over and a
// write always look afresh, and so does a record or file lock for the rows.
#include <chrono>

namespace xbase::detail {

inline constexpr auto shared_reuse_interval = std::chrono::milliseconds(100);

// Tells when the interval has run out, reading the clock only every so many uses (a walk uses
// what it holds for every row).
class ReuseClock {
 public:
  // Starts the interval afresh.
  void restart() {
    since_ = std::chrono::steady_clock::now();
    uses_ = 0;
  }
  bool run_out() {
    if (++uses_ < uses_per_look) return false;
    uses_ = 0;
    return std::chrono::steady_clock::now() - since_ > shared_reuse_interval;
  }

 private:
  static constexpr int uses_per_look = 32;
  std::chrono::steady_clock::time_point since_{};
  int uses_ = uses_per_look;  // the first use looks
};

}  // namespace xbase::detail
