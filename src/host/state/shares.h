#pragma once
// Network shares of this machine with their share permissions, and the access-control entries
// granted on folders.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/state_store.h"

namespace host::state {

struct ShareGrant {
  std::string user;
  std::string right;  // "READ", "CHANGE" or "FULL"
};

struct Share {
  std::string name;
  std::string path;  // absolute Windows path without a trailing backslash
  std::vector<ShareGrant> grants;
};

inline constexpr int kShareNameInUse = 2118;

class Shares {
 public:
  explicit Shares(const StateStore& store) : store_(store) {}

  // 0, or kShareNameInUse when a share of that name exists.
  int add(const Share& share) const;
  bool remove(std::string_view name) const;
  std::optional<Share> find(std::string_view name) const;  // names ignore case
  std::vector<Share> list() const;

 private:
  const StateStore& store_;
};

struct AccessEntry {
  std::string user;
  std::string rights;  // as granted: "(R,W,AD)"
};

class AccessLists {
 public:
  explicit AccessLists(const StateStore& store) : store_(store) {}

  // A new grant for a user replaces that user's earlier one on the same path.
  void grant(std::string_view path, std::string_view user, std::string_view rights) const;
  std::vector<AccessEntry> entries(std::string_view path) const;

 private:
  const StateStore& store_;
};

}  // namespace host::state
