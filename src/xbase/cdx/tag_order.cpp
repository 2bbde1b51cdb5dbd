/*
 * Walks a table in one tag's key order by keeping a position in the tag's tree together with its
 * record number and the index version it was taken at. While that version holds, a step from the
 * same record moves straight to the neighbouring key; otherwise the record's key is computed and
 * searched for. Tree access in the walking methods runs inside the index's read().
 */
#include "xbase/cdx/tag_order.h"

#include "xbase/cdx/table_index.h"
#include "xbase/table.h"

namespace xbase {

TagOrder::TagOrder(std::shared_ptr<TableIndex> index, const Table& table, std::string tag,
                   bool descending)
    : index_(std::move(index)), table_(&table), tag_(std::move(tag)), descending_(descending) {}

cdx::BTree& TagOrder::tree() {
  // Found again only when the index changed (the file's tags may be others then).
  if (tree_ == nullptr || tree_version_ != index_->version()) {
    tree_ = &index_->file()->tree(tag_);
    tree_version_ = index_->version();
  }
  return *tree_;
}

// An invalid position gives record 0, which is how a walk reports that it has run out.
std::uint32_t TagOrder::stand(cdx::Position at) {
  at_ = at;
  at_version_ = index_->version();
  at_recno_ = at.valid() ? tree().recno(at) : 0;
  return at_recno_;
}

void TagOrder::stand_at(cdx::Position at, std::uint32_t recno) {
  at_ = at;
  at_recno_ = recno;
  at_version_ = index_->version();
}

cdx::Position TagOrder::standing() const {
  return at_version_ == index_->version() ? at_ : cdx::Position{};
}

// A walk that starts over looks at the file afresh.
std::uint32_t TagOrder::first() {
  return index_->read(*table_, true, [&] {
    cdx::BTree& t = tree();
    return stand(descending_ ? t.last() : t.first());
  });
}

std::uint32_t TagOrder::last() {
  return index_->read(*table_, true, [&] {
    cdx::BTree& t = tree();
    return stand(descending_ ? t.first() : t.last());
  });
}

cdx::Position TagOrder::locate(std::uint32_t recno, bool& exact) {
  cdx::BTree& t = tree();
  exact = true;
  if (at_.valid() && at_recno_ == recno && at_version_ == index_->version()) return at_;
  if (recno == 0 || recno > table_->record_count()) {
    exact = false;
    return {};
  }
  const std::string key = index_->key_for(*table_, tag_, recno);
  const cdx::Position at = t.lower_bound(key, recno);
  // The search can land on a later pair, so both record number and key must match before the
  // record counts as present.
  exact = at.valid() && t.recno(at) == recno && t.key(at) == key;
  return at;
}

std::uint32_t TagOrder::step(std::uint32_t recno, bool forward) {
  return index_->read(*table_, false, [&] {
    bool exact = false;
    cdx::Position at = locate(recno, exact);
    cdx::BTree& t = tree();
    if (!exact) {
      // A record without a key in this tag: its neighbours are where its key would go.
      if (!at.valid()) return stand(forward ? cdx::Position{} : t.last());
      // Here the position already holds the following pair, so forward takes it as it is; moving
      // on from it would skip a row.
      return stand(forward ? at : t.previous(at));
    }
    return stand(forward ? t.next(at) : t.previous(at));
  });
}

// Forward in step() means ascending key order, so a descending walk turns the direction round.
std::uint32_t TagOrder::next(std::uint32_t recno) {
  return step(recno, !descending_);
}
std::uint32_t TagOrder::previous(std::uint32_t recno) {
  return step(recno, descending_);
}

}  // namespace xbase
