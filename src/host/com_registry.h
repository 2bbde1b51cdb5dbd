#pragma once
// Registered COM classes and controls. An object of a ProgID can be created only while its
// class is registered; otherwise creation fails with the platform's error.
#include <string>
#include <string_view>
#include <vector>

#include "host/state_store.h"

namespace host {

// The platform's error for an unregistered class.
inline constexpr int kClassNotFound = 1733;

class ComRegistry {
 public:
  explicit ComRegistry(const StateStore& store) : store_(store) {}

  bool is_registered(std::string_view progid) const;
  // Throws host::Error(kClassNotFound) with the platform's message when not registered.
  void require(std::string_view progid) const;
  // `file` is the Windows path of the file that holds the class (a DLL or OCX).
  void register_class(std::string_view progid, std::string_view file) const;
  void unregister_class(std::string_view progid) const;
  // ProgIDs registered from a file (the self-registration of a control file).
  std::vector<std::string> classes_of(std::string_view file) const;

 private:
  const StateStore& store_;
};

}  // namespace host
