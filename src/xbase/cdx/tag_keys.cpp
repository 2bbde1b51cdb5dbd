/*
 * Gathers the key of each row for a tag build, split among threads when the table is large enough
 * and has no memo. The calling thread alone reads the table, copying rows window by window into a
 * buffer; workers evaluate keys from that buffer, each into its own part. Parts are joined in
 * slice order and windows run in ascending order, so keys and record numbers come out as a single
 * pass would give them.
 */
#include "xbase/cdx/tag_keys.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>

#include "xbase/table.h"

namespace xbase::cdx {

namespace {

// Fewer rows than this per thread cost more in starting threads than they save.
constexpr std::uint32_t rows_per_thread = 16'384;
// Rows copied aside at a time for the threads to read.
constexpr std::size_t window_bytes = 32u << 20;

void add_key(TagKeys& out, const std::optional<std::string>& key, std::uint32_t recno) {
  if (!key) return;
  out.keys += *key;
  out.recnos.push_back(recno);
}

// At least one thread, even when the core count is reported as 0; 40,000 rows give 40,000 / 16,384
// = 2 threads at most.
unsigned threads_for(const Table& table, std::uint32_t count) {
  // Memo reads share the table's file position and buffers: one thread then.
  if (table.structure().has_memo()) return 1;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return std::min<unsigned>(cores, std::max<std::uint32_t>(1, count / rows_per_thread));
}

// Keys of `rows` (records first, first + 1, ...), shared among `threads` slices.
void collect_window(const Structure& structure, std::string_view rows, std::uint32_t first,
                    unsigned threads, std::size_t key_length, const KeyOfRow& key_of,
                    TagKeys& out) {
  const std::size_t length = structure.record_length();
  const auto count = static_cast<std::uint32_t>(rows.size() / length);
  std::vector<TagKeys> parts(threads);
  std::vector<std::exception_ptr> errors(threads);
  {
    // Leaving this block joins the workers, so parts and errors are complete before the merge
    // below reads them.
    std::vector<std::jthread> workers;
    workers.reserve(threads);
    for (unsigned t = 0; t < threads; ++t) {
      workers.emplace_back([&, t] {
        // The first count % threads slices take one extra row: 10 rows over 3 threads give 0-3,
        // 4-6 and 7-9.
        const std::uint32_t from = count / threads * t + std::min(t, count % threads);
        const std::uint32_t to = from + count / threads + (t < count % threads ? 1 : 0);
        TagKeys& part = parts[t];
        part.keys.reserve(std::size_t{to - from} * key_length);
        part.recnos.reserve(to - from);
        try {
          for (std::uint32_t i = from; i < to; ++i) {
            const RecordView row(structure, rows.substr(i * length, length), first + i, nullptr);
            add_key(part, key_of(row), first + i);
          }
        } catch (...) {
          // An exception leaving a thread would end the process, so it is kept for the calling
          // thread.
          errors[t] = std::current_exception();
        }
      });
    }
  }
  // Slices are contiguous and each stops at its first error, so the first error met here is the
  // earliest in record order.
  for (unsigned t = 0; t < threads; ++t) {
    if (errors[t]) std::rethrow_exception(errors[t]);
    out.keys += parts[t].keys;
    out.recnos.insert(out.recnos.end(), parts[t].recnos.begin(), parts[t].recnos.end());
  }
}

}  // namespace

TagKeys collect_tag_keys(const Table& table, std::size_t key_length, const KeyOfRow& key_of) {
  const std::uint32_t count = table.record_count();
  TagKeys out;
  out.keys.reserve(std::size_t{count} * key_length);
  out.recnos.reserve(count);
  const unsigned threads = threads_for(table, count);
  if (threads <= 1) {
    for (std::uint32_t r = 1; r <= count; ++r) add_key(out, key_of(table.read(r)), r);
    return out;
  }
  const Structure& structure = table.structure();
  const std::size_t length = structure.record_length();
  const auto window = static_cast<std::uint32_t>(std::max<std::size_t>(1, window_bytes / length));
  std::string rows;
  for (std::uint32_t first = 1; first <= count;) {
    const std::uint32_t n = std::min(window, count - first + 1);
    rows.resize(std::size_t{n} * length);
    for (std::uint32_t i = 0; i < n; ++i)
      std::memcpy(rows.data() + std::size_t{i} * length, table.read(first + i).bytes().data(),
                  length);
    // The last window can be short, so its thread count is worked out again and never falls to 0.
    collect_window(structure, rows, first, std::min(threads, std::max(1u, n / rows_per_thread)),
                   key_length, key_of, out);
    first += n;
  }
  return out;
}

}  // namespace xbase::cdx
