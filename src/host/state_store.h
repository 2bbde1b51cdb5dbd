#pragma once
// The host state: JSON documents under the state folder, shared by every process of the host
// (the program and the batch host). Writes go to a new file renamed over the old one, under an
// exclusive lock, so a reader sees a whole document and concurrent updates do not get lost.
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace host {

class StateStore {
 public:
  explicit StateStore(std::string native_folder);

  // The document, or an empty object when it does not exist yet.
  nlohmann::json read(std::string_view name) const;
  void write(std::string_view name, const nlohmann::json& document) const;
  // Read, change and write under one lock.
  void update(std::string_view name, const std::function<void(nlohmann::json&)>& change) const;

  const std::string& folder() const { return folder_; }

 private:
  std::string path(std::string_view name) const;
  std::string folder_;
};

}  // namespace host
