#pragma once
// How long a table open in shared use reuses what it read before it looks at the file again
// for other opens' changes: the rows of its kept blocks (file_store.h) and the nodes of its
// index (cdx/table_index.h). What it reads is always whole (rows and the count under the rows
// byte, nodes under the index file's lock); it may be this old. A walk that starts over, a lock
// and a write always look afresh.
#include <chrono>

namespace xbase::detail {

inline constexpr auto shared_reuse_interval = std::chrono::milliseconds(100);

}  // namespace xbase::detail
