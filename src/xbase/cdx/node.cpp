/*
 * Converts index nodes between the in-memory Node and the 512-byte page, and works out whether a
 * node still fits one. decode_node checks the common header and hands the rest to the interior or
 * leaf decoder; encode_node writes interior nodes itself and passes leaves to LeafWriter, which is
 * used in the order start, try_add for each key, finish. LeafMeter and leaf_bytes compute a leaf's
 * size without writing it. These sizes and the writer's must agree to the byte, so they share
 * entry_bits, trailing_blanks and duplicate_bytes; a change to the compression has to reach them
 * all, and decode_leaf too.
 */
#include "xbase/cdx/node.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#include "xbase/cdx/bytes.h"
#include "xbase/cdx/corrupt.h"

namespace xbase::cdx {

using detail::get_be32;
using detail::get_le;
using detail::get_le16;
using detail::get_le32;
using detail::put_be32;
using detail::put_le;
using detail::put_le16;
using detail::put_le32;

// The byte position comes from the new key's own size, so the key must already have the tree's
// full length; with 10-byte keys, at = 2 inserts at byte 20. A shorter key would shift each key
// behind it. Leaves ignore `child`.
void Node::insert(std::size_t at, std::string_view key, std::uint32_t recno, std::uint32_t child) {
  keys.insert(at * key.size(), key);
  recnos.insert(recnos.begin() + static_cast<std::ptrdiff_t>(at), recno);
  if (!leaf) children.insert(children.begin() + static_cast<std::ptrdiff_t>(at), child);
}

// Keys, record numbers and children are parallel arrays, so an entry must leave all of them
// together.
void Node::erase(std::size_t at, std::size_t length) {
  keys.erase(at * length, length);
  recnos.erase(recnos.begin() + static_cast<std::ptrdiff_t>(at));
  if (!leaf) children.erase(children.begin() + static_cast<std::ptrdiff_t>(at));
}

// Replaces the key and record number but keeps the child, so an interior entry can take a new
// greatest key for the same subtree. `key` must be `length` bytes long to keep the later keys
// aligned.
void Node::set(std::size_t at, std::string_view key, std::uint32_t recno, std::size_t length) {
  keys.replace(at * length, length, key);
  recnos[at] = recno;
}

namespace detail {

// Finds the bit widths of a leaf entry's three fields and rounds their sum up to whole bytes. For
// 10-byte keys and a greatest record of 1000, the counts take 4 bits each and the record 10, 18 in
// all; that makes 3 bytes, and the 6 spare bits widen the record field to 16.
EntryBits entry_bits(std::uint32_t max_recno, std::size_t key_length) {
  EntryBits bits;
  // Either count can be anything from 0 to the key length itself, hence the width of the length
  // and not of length - 1.
  bits.duplicate = bits.trailing = static_cast<unsigned>(std::bit_width(key_length));
  bits.recno = std::max(1u, static_cast<unsigned>(std::bit_width(max_recno)));
  const unsigned total = bits.recno + bits.duplicate + bits.trailing;
  bits.bytes = (total + 7) / 8;
  // The spare bits go to the record number, capped at 32 because decode_leaf accepts no wider
  // field. The byte count stays as computed, so any bits beyond the cap are left unused at the top
  // of the entry.
  bits.recno = std::min(32u, bits.recno + (bits.bytes * 8 - total));
  return bits;
}

}  // namespace detail

LeafMeter::LeafMeter(KeyShape shape) : shape_(shape) {}

// Prices the whole leaf with this key appended, not just the key, because a larger record number
// can widen the entries already counted. With 6-byte keys, "ABCD  " for record 1 costs 24 + 1 + 4
// = 29 bytes. Adding "ABX   " for record 2 repeats 2 bytes, drops 3 and stores 1, giving 24 + 2 +
// 5 = 31; for record 4 the entries would grow to 2 bytes each, giving 33.
LeafMeter::Cost LeafMeter::cost(std::string_view key, std::uint32_t recno) const {
  const std::uint32_t max_recno = std::max(max_recno_, recno);
  const auto bits = detail::entry_bits(max_recno, shape_.length);
  const std::size_t trailing = detail::trailing_blanks(key, shape_.blank);
  const std::size_t duplicate =
      count_ == 0 ? 0 : detail::duplicate_bytes(previous_, previous_trailing_, key, trailing);
  const std::size_t stored = key.size() - duplicate - trailing;
  return {node::leaf_entries + (count_ + 1) * bits.bytes + key_bytes_ + stored, stored, trailing};
}

// Takes the Cost from cost() so that the compression is not worked out twice. It keeps only a view
// of the key, which must stay valid until the next key has been measured.
void LeafMeter::take(std::string_view key, std::uint32_t recno, const Cost& cost) {
  key_bytes_ += cost.stored;
  max_recno_ = std::max(max_recno_, recno);
  ++count_;
  previous_ = key;
  previous_trailing_ = cost.trailing;
}

std::size_t LeafMeter::with(std::string_view key, std::uint32_t recno) const {
  return cost(key, recno).bytes;
}

void LeafMeter::add(std::string_view key, std::uint32_t recno) {
  // The cost has to be known before the copy below is overwritten, since previous_ may still be a
  // view of that copy.
  const Cost c = cost(key, recno);
  previous_copy_.assign(key);  // callers of add() may reuse their buffer
  take(previous_copy_, recno, c);
}

// Unlike add(), this copies nothing, so the caller's key bytes must outlive the next call.
bool LeafMeter::try_add(std::string_view key, std::uint32_t recno) {
  const Cost c = cost(key, recno);
  if (c.bytes > page_size) return false;
  take(key, recno, c);
  return true;
}

void LeafMeter::reset() {
  count_ = key_bytes_ = 0;
  max_recno_ = 0;
  previous_ = {};
  previous_trailing_ = 0;
}

// Gives the same sum as feeding the keys to a LeafMeter, but finds the greatest record first so
// that the entry width is final from the start.
std::size_t leaf_bytes(const Node& leaf, KeyShape shape) {
  // An empty leaf has no greatest record, and max_element would return an end iterator that must
  // not be dereferenced.
  if (leaf.empty()) return node::leaf_entries;
  const auto max_recno = *std::max_element(leaf.recnos.begin(), leaf.recnos.end());
  std::size_t bytes =
      node::leaf_entries + leaf.size() * detail::entry_bits(max_recno, shape.length).bytes;
  std::size_t previous_trailing = 0;
  for (std::size_t i = 0; i < leaf.size(); ++i) {
    const auto key = leaf.key(i, shape.length);
    const std::size_t trailing = detail::trailing_blanks(key, shape.blank);
    const std::size_t duplicate = i == 0
                                      ? 0
                                      : detail::duplicate_bytes(leaf.key(i - 1, shape.length),
                                                                previous_trailing, key, trailing);
    bytes += key.size() - duplicate - trailing;
    previous_trailing = trailing;
  }
  return bytes;
}

// Interior keys are stored uncompressed, each followed by a 4-byte record number and a 4-byte
// child, so the capacity depends on the key length alone: 500 / 18 = 27 keys of 10 bytes.
std::size_t interior_capacity(KeyShape shape) {
  return (page_size - node::interior_entries) / (shape.length + 8u);
}

bool fits(const Node& node, KeyShape shape) {
  if (node.leaf) return leaf_bytes(node, shape) <= page_size;
  return node.size() <= interior_capacity(shape);
}

namespace {

Node decode_interior(std::string_view page, Node node, std::size_t count, KeyShape shape,
                     std::uint32_t file_size) {
  const std::size_t stride = shape.length + 8u;
  // An interior node without keys would have no child to descend to, so zero is refused here,
  // while a leaf may be empty.
  if (count == 0 || node::interior_entries + count * stride > page_size)
    throw_corrupt("interior node holds an impossible number of keys");
  node.keys.reserve(count * shape.length);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = node::interior_entries + i * stride;
    const auto key = page.substr(at, shape.length);
    const std::uint32_t recno = get_be32(page, at + shape.length);
    const std::uint32_t child = get_be32(page, at + shape.length + 4);
    // A child must start on a page boundary after the directory header, lie inside the file and
    // differ from the node itself, which would otherwise send a descent round in a circle.
    if (child % page_size != 0 || child < header_size || child >= file_size || child == node.page)
      throw_corrupt("interior node points outside the file");
    if (i > 0) {
      // Entries must rise strictly by (key, record): equal keys are allowed only with a greater
      // record number. The comparison treats bytes as unsigned, as the leaf decoder's memcmp does.
      const int order = key.compare(node.key(i - 1, shape.length));
      if (order < 0 || (order == 0 && recno <= node.recnos.back()))
        throw_corrupt("interior node keys out of order");
    }
    node.keys.append(key);
    node.recnos.push_back(recno);
    node.children.push_back(child);
  }
  return node;
}

Node decode_leaf(std::string_view page, Node node, std::size_t count, KeyShape shape) {
  // Decoding relies on the widths stored in the page, not on entry_bits, so leaves with other
  // field widths can be read as well.
  const unsigned recno_bits = static_cast<unsigned char>(page[20]);
  const unsigned duplicate_bits = static_cast<unsigned char>(page[21]);
  const unsigned trailing_bits = static_cast<unsigned char>(page[22]);
  const unsigned entry_bytes = static_cast<unsigned char>(page[23]);
  // These limits keep an entry within the 64-bit word used below and each shift under 64. With no
  // keys the fields are never used, so they are not checked.
  if (count > 0 && (entry_bytes == 0 || entry_bytes > 8 || recno_bits == 0 || recno_bits > 32 ||
                    duplicate_bits > 16 || trailing_bits > 16 ||
                    recno_bits + duplicate_bits + trailing_bits > entry_bytes * 8u))
    throw_corrupt("leaf node with impossible entry fields");
  const std::size_t entries_end = node::leaf_entries + count * entry_bytes;
  if (entries_end > page_size) throw_corrupt("leaf node holds too many keys");

  // Each key is rebuilt in place: the bytes it shares with the key before, its stored bytes,
  // its dropped trailing blanks.
  const std::size_t length = shape.length;
  node.keys.resize(count * length);
  node.recnos.resize(count);
  std::size_t key_end = page_size;  // keys are packed from here backwards
  for (std::size_t i = 0; i < count; ++i) {
    // The entry's bytes, little-endian: one load where eight bytes lie within the page.
    const std::size_t entry_at = node::leaf_entries + i * entry_bytes;
    std::uint64_t bits = 0;
    if (entry_at + 8 <= page_size && std::endian::native == std::endian::little) {
      std::memcpy(&bits, page.data() + entry_at, 8);
      // Clears the bytes of the following entries that the wide load picked up. Eight-byte entries
      // skip this, because shifting a 64-bit value by 64 is undefined.
      if (entry_bytes < 8) bits &= (std::uint64_t{1} << (8 * entry_bytes)) - 1;
    } else {
      for (unsigned b = entry_bytes; b-- > 0;)
        bits = (bits << 8) | static_cast<unsigned char>(page[entry_at + b]);
    }
    // Takes fields from the low end, so the calls must follow the stored order: record, duplicate
    // count, trailing count.
    const auto take = [&bits](unsigned width) {
      const std::uint64_t value = width == 0 ? 0 : bits & ((std::uint64_t{1} << width) - 1);
      bits >>= width;
      return value;
    };
    const auto recno = static_cast<std::uint32_t>(take(recno_bits));
    const std::size_t duplicate = take(duplicate_bits);
    const std::size_t trailing = take(trailing_bits);
    if (recno == 0) throw_corrupt("leaf key without a record");
    // The first key has none before it to repeat. The second test keeps the subtraction for
    // `stored` from wrapping round.
    if ((i == 0 && duplicate != 0) || duplicate + trailing > length)
      throw_corrupt("leaf key with impossible compression counts");
    const std::size_t stored = length - duplicate - trailing;
    // key_end starts at or above entries_end and this test keeps it there, so the unsigned
    // difference cannot wrap.
    if (stored > key_end - entries_end) throw_corrupt("leaf keys overlap their entries");
    key_end -= stored;
    char* key = node.keys.data() + i * length;
    // The previous key is already complete in the slot before, which is why keys are rebuilt front
    // to back. After "ABCD  ", counts of 2 and 3 with the stored byte "X" give "ABX   ".
    if (duplicate > 0) std::memcpy(key, key - length, duplicate);
    std::memcpy(key + duplicate, page.data() + key_end, stored);
    std::memset(key + length - trailing, shape.blank, trailing);
    if (i > 0) {
      const int order = std::memcmp(key, key - length, length);
      if (order < 0 || (order == 0 && recno <= node.recnos[i - 1]))
        throw_corrupt("leaf keys out of order");
    }
    node.recnos[i] = recno;
  }
  return node;
}

}  // namespace

// Checks what both kinds of node share, then lets the kind decide how the rest of the page is
// read. `offset` becomes node.page, which the interior decoder needs to spot a child that points
// back at its parent.
Node decode_node(std::string_view page, std::uint32_t offset, KeyShape shape,
                 std::uint32_t file_size) {
  if (page.size() != page_size) throw_corrupt("short index page");
  const std::uint16_t attributes = get_le16(page, 0);
  if (attributes > (node::root | node::leaf)) throw_corrupt("unknown node attributes");
  Node node;
  node.page = offset;
  node.leaf = (attributes & node::leaf) != 0;
  node.root = (attributes & node::root) != 0;
  node.left = get_le32(page, 4);
  node.right = get_le32(page, 8);
  for (const std::uint32_t sibling : {node.left, node.right}) {
    // no_page marks the end of a level and is exempt, since it is neither aligned nor within the
    // file.
    if (sibling != no_page &&
        (sibling % page_size != 0 || sibling < header_size || sibling >= file_size))
      throw_corrupt("node sibling outside the file");
  }
  const std::size_t count = get_le16(page, 2);
  if (node.leaf) return decode_leaf(page, std::move(node), count, shape);
  return decode_interior(page, std::move(node), count, shape, file_size);
}

std::string encode_node(const Node& node, KeyShape shape) {
  std::string page(page_size, '\0');
  put_le16(page, 0, (node.leaf ? node::leaf : 0) | (node.root ? node::root : 0));
  put_le16(page, 2, static_cast<std::uint32_t>(node.size()));
  put_le32(page, 4, node.left);
  put_le32(page, 8, node.right);
  const std::size_t length = shape.length;
  if (!node.leaf) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      const std::size_t at = node::interior_entries + i * (length + 8);
      page.replace(at, length, node.key(i, length));
      put_be32(page, at + length, node.recnos[i]);
      put_be32(page, at + length + 4, node.children[i]);
    }
    return page;
  }

  // start() clears the page, including the header fields put above, and finish() writes them again
  // for the leaf.
  LeafWriter writer(shape);
  writer.start(page.data());
  for (std::size_t i = 0; i < node.size(); ++i) {
    // Reaching this means the caller did not split the node first; fits() tells beforehand whether
    // a leaf will go in.
    if (!writer.try_add(node.key(i, length), node.recnos[i]))
      throw std::logic_error("an index node larger than its page");
  }
  writer.finish(node.root, node.left, node.right);
  return page;
}

LeafWriter::LeafWriter(KeyShape shape) : shape_(shape) {}

// Resets all per-leaf state, so one writer can fill many pages in turn.
void LeafWriter::start(char* page) {
  page_ = page;
  std::memset(page_, 0, page_size);
  count_ = 0;
  key_end_ = page_size;
  max_recno_ = 0;
  entry_bytes_ = 0;
  previous_ = {};
  previous_trailing_ = 0;
}

// Stores the key's bytes in the page at once but keeps its entry aside until finish(), because a
// later record number may still widen the entries. With 10-byte keys, entries take 3 bytes up to
// record 65535 and 4 from 65536 on.
bool LeafWriter::try_add(std::string_view key, std::uint32_t recno) {
  const std::size_t length = shape_.length;
  const std::size_t trailing = detail::trailing_blanks(key, shape_.blank);
  const std::size_t duplicate =
      count_ == 0 ? 0 : detail::duplicate_bytes(previous_, previous_trailing_, key, trailing);
  const std::size_t stored = length - duplicate - trailing;
  // The entries widen only when a record number needs more bits than any before it.
  const std::size_t entry_bytes =
      recno > max_recno_ && std::bit_width(recno) > std::bit_width(max_recno_)
          ? detail::entry_bits(recno, length).bytes
          : entry_bytes_;
  // Counts all entries at the new width. Nothing has been changed yet, so after a refusal the
  // caller can finish this page and offer the same key to the next one.
  if (node::leaf_entries + (count_ + 1) * entry_bytes + (page_size - key_end_) + stored > page_size)
    return false;
  key_end_ -= stored;
  std::memcpy(page_ + key_end_, key.data() + duplicate, stored);
  // One byte per count is enough, as key lengths stop at max_key_length, 240.
  entries_[count_++] = {recno, static_cast<std::uint8_t>(duplicate),
                        static_cast<std::uint8_t>(trailing)};
  if (recno > max_recno_) {
    max_recno_ = recno;
    entry_bytes_ = entry_bytes;
  }
  previous_ = key;
  previous_trailing_ = trailing;
  return true;
}

// Packs the entries at the width the greatest record needs, then fills in the header. The width
// matches the one try_add reserved, so entries and keys cannot meet.
void LeafWriter::finish(bool root, std::uint32_t left, std::uint32_t right) {
  const auto bits = detail::entry_bits(count_ == 0 ? 1 : max_recno_, shape_.length);
  char* at = page_ + node::leaf_entries;
  const char* keys = page_ + key_end_;
  for (std::size_t i = 0; i < count_; ++i, at += bits.bytes) {
    const Packed& e = entries_[i];
    // With a 16-bit record field and 4-bit counts, record 5, duplicate 2 and trailing 3 give
    // 0x320005, stored as the bytes 05 00 32.
    const std::uint64_t entry = std::uint64_t{e.recno} |
                                (std::uint64_t{e.duplicate} << bits.recno) |
                                (std::uint64_t{e.trailing} << (bits.recno + bits.duplicate));
    // Eight bytes at once where the free space after the entries allows; the next entry writes
    // over what spills.
    if (std::endian::native == std::endian::little && at + 8 <= keys) {
      std::memcpy(at, &entry, 8);
    } else {
      // Writes just the entry's own bytes, because an eight-byte write here would run into the
      // packed keys.
      for (unsigned b = 0; b < bits.bytes; ++b)
        at[b] = static_cast<char>((entry >> (8 * b)) & 0xFF);
    }
  }
  // What the last wide write spilled into the free space goes again.
  std::memset(at, 0, std::min<std::size_t>(8, static_cast<std::size_t>(keys - at)));
  const auto put = [&](std::size_t offset, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
      page_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(0, node::leaf | (root ? node::root : 0), 2);
  put(2, static_cast<std::uint32_t>(count_), 2);
  put(4, left, 4);
  put(8, right, 4);
  const std::size_t used = node::leaf_entries + count_ * bits.bytes;
  put(12, static_cast<std::uint32_t>(key_end_ - used), 2);
  // A 32-bit field needs its own case, since shifting a 32-bit value by 32 is undefined.
  put(14, bits.recno >= 32 ? 0xFFFFFFFFu : (1u << bits.recno) - 1, 4);
  page_[18] = static_cast<char>((1u << bits.duplicate) - 1);
  page_[19] = static_cast<char>((1u << bits.trailing) - 1);
  page_[20] = static_cast<char>(bits.recno);
  page_[21] = static_cast<char>(bits.duplicate);
  page_[22] = static_cast<char>(bits.trailing);
  page_[23] = static_cast<char>(bits.bytes);
}

}  // namespace xbase::cdx
