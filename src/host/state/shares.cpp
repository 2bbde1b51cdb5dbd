/*
 * Stores shares and folder access entries in two state documents, "shares" and "access", keyed by
 * lower-case name or path with the given spelling kept inside the entry. Every change is one
 * update of the store, so the check for a name or an earlier grant and the write that follows
 * cannot be split by another process.
 */
#include "host/state/shares.h"

#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kShares = "shares";
constexpr std::string_view kAccess = "access";

Share share_of(const nlohmann::json& j) {
  Share share{j.value("name", ""), j.value("path", ""), {}};
  for (const auto& g : j.value("grants", nlohmann::json::array())) {
    share.grants.push_back({g.value("user", ""), g.value("right", "")});
  }
  return share;
}

}  // namespace

int Shares::add(const Share& share) const {
  int result = 0;
  store_.update(kShares, [&](nlohmann::json& doc) {
    auto key = winpath::lower(share.name);
    // The existing share is left as it is, grants included.
    if (doc.contains(key)) {
      result = kShareNameInUse;
      return;
    }
    auto grants = nlohmann::json::array();
    for (const auto& g : share.grants) grants.push_back({{"user", g.user}, {"right", g.right}});
    doc[key] = {{"name", share.name}, {"path", share.path}, {"grants", grants}};
  });
  return result;
}

bool Shares::remove(std::string_view name) const {
  bool removed = false;
  store_.update(kShares,
                [&](nlohmann::json& doc) { removed = doc.erase(winpath::lower(name)) > 0; });
  return removed;
}

std::optional<Share> Shares::find(std::string_view name) const {
  auto doc = store_.read(kShares);
  auto it = doc.find(winpath::lower(name));
  if (it == doc.end()) return std::nullopt;
  return share_of(*it);
}

std::vector<Share> Shares::list() const {
  std::vector<Share> all;
  auto doc = store_.read(kShares);
  // The order is that of the lower-case names, by which the JSON object is sorted.
  for (const auto& [key, entry] : doc.items()) all.push_back(share_of(entry));
  return all;
}

void AccessLists::grant(std::string_view path, std::string_view user,
                        std::string_view rights) const {
  store_.update(kAccess, [&](nlohmann::json& doc) {
    auto key = winpath::lower(winpath::strip_backslash(path));
    auto& entry = doc[key];
    // This assignment also turns a new, null entry into an object, which entry.value below needs:
    // it throws on null.
    entry["path"] = winpath::strip_backslash(path);
    auto kept = nlohmann::json::array();
    for (const auto& e : entry.value("entries", nlohmann::json::array())) {
      // Granting "(R)" to Anna and then "(R,W,AD)" to anna leaves one entry, the second, at the
      // end of the list.
      if (!winpath::iequals(e.value("user", ""), user)) kept.push_back(e);
    }
    kept.push_back({{"user", std::string(user)}, {"rights", std::string(rights)}});
    entry["entries"] = std::move(kept);
  });
}

std::vector<AccessEntry> AccessLists::entries(std::string_view path) const {
  auto doc = store_.read(kAccess);
  std::vector<AccessEntry> all;
  // "C:\Data\" and "c:\data" give the same key; entries of parent folders are not looked up.
  auto it = doc.find(winpath::lower(winpath::strip_backslash(path)));
  if (it == doc.end()) return all;
  for (const auto& e : it->value("entries", nlohmann::json::array())) {
    all.push_back({e.value("user", ""), e.value("rights", "")});
  }
  return all;
}

}  // namespace host::state
