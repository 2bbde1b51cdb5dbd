/*
 * Builds the host's parts from the settings in member order, then installs the network lookups,
 * which take the whole object and so come last.
 */
#include "host/host.h"

#include "host/state/mapped_drives.h"
#include "host/win_path.h"

namespace host {
namespace {

std::map<char, std::string> drive_map(const Settings& settings) {
  std::map<char, std::string> drives = settings.host.drives;
  // Replaces a C entry among the configured drives.
  drives['C'] = settings.host.root;
  return drives;
}

}  // namespace

// com_ and names_ are built from state_ and *clock_, so those must stay declared before them.
Host::Host(const Settings& settings, std::unique_ptr<Clock> clock)
    : settings_(settings),
      clock_(clock ? std::move(clock) : std::make_unique<SystemClock>()),
      files_(drive_map(settings), settings.host.current_folder.empty()
                                      ? settings.host.program_folder
                                      : settings.host.current_folder),
      processes_(std::chrono::duration_cast<std::chrono::milliseconds>(settings.host.timeout)),
      facts_(Facts::from(settings)),
      state_(settings.host.state),
      com_(state_),
      names_(*clock_) {
  // Mapped drives and the shares of this machine resolve through the host state.
  state::install_network(*this);
}

}  // namespace host
