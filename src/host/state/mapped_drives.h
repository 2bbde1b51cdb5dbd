#pragma once
// Network drives: drive letters bound to a share path ("\\SRV\velm_data"). A share of this
// machine resolves to its shared folder; another machine is not reachable from this host, so
// its shares and the drives bound to them fail as an unreachable server does.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/state_store.h"

namespace host {
class Host;
struct Facts;
}  // namespace host

namespace host::state {

struct MappedDrive {
  char letter = 0;     // upper case
  std::string remote;  // "\\SRV\share"
  std::string user;
  bool persistent = false;
};

class MappedDrives {
 public:
  explicit MappedDrives(const StateStore& store) : store_(store) {}

  void add(const MappedDrive& drive) const;  // replaces a mapping of the same letter
  bool remove(char letter) const;
  std::optional<MappedDrive> find(char letter) const;
  std::vector<MappedDrive> list() const;  // by letter

 private:
  const StateStore& store_;
};

// Whether a server name names this machine (its name, "localhost", "127.0.0.1" or ".").
bool is_this_machine(const Facts& facts, std::string_view server);
// The native folder of a share root ("\\SRV\share", with or without a trailing backslash)
// when the share is reachable from this host.
std::optional<std::string> resolve_share(const Host& host, std::string_view unc_root);
// A drive letter is taken by a drive of the host or by a mapping, reachable or not (Windows
// shows the letter of a persistent mapping whose server is away as a folder too).
bool drive_letter_in_use(const Host& host, char letter);
// Installs the share and drive lookups on the host's file system.
void install_network(Host& host);

}  // namespace host::state
