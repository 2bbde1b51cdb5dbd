#pragma once
// A table walked in the order of one tag, ascending or descending. Record numbers that the
// table hands back are found again through their keys; a walk that steps from where it last
// stood goes straight to the neighbouring key.
#include <memory>
#include <string>

#include "xbase/cdx/btree.h"
#include "xbase/observer.h"

namespace xbase {

class Table;
class TableIndex;

class TagOrder final : public RecordOrder {
 public:
  // The table must stay where it is (a work area's table) while it uses this order.
  TagOrder(std::shared_ptr<TableIndex> index, const Table& table, std::string tag, bool descending);

  const std::string& tag() const { return tag_; }
  bool descending() const { return descending_; }
  TableIndex& index() { return *index_; }

  std::uint32_t first() override;
  std::uint32_t last() override;
  std::uint32_t next(std::uint32_t recno) override;
  std::uint32_t previous(std::uint32_t recno) override;

  // The tag's tree (found again only when the index changed).
  cdx::BTree& tree();
  // Remembers where a seek left the walk, so that the next step starts there.
  void stand_at(cdx::Position at, std::uint32_t recno);
  // Where the walk stands, when the index has not changed since (invalid otherwise).
  cdx::Position standing() const;

 private:
  std::uint32_t stand(cdx::Position at);
  // The position of a record's key, or of the pair after it when the record has no key here.
  cdx::Position locate(std::uint32_t recno, bool& exact);
  std::uint32_t step(std::uint32_t recno, bool forward);

  std::shared_ptr<TableIndex> index_;
  const Table* table_;
  std::string tag_;
  bool descending_;
  cdx::Position at_;
  std::uint32_t at_recno_ = 0;
  std::uint64_t at_version_ = 0;
  cdx::BTree* tree_ = nullptr;
  std::uint64_t tree_version_ = 0;
};

}  // namespace xbase
