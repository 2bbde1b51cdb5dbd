#include "host/state/mapped_drives.h"

#include <cctype>

#include "host/error.h"
#include "host/host.h"
#include "host/state/shares.h"
#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "mapped_drives";

std::string key_of(char letter) {
  return std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
}

MappedDrive drive_of(const std::string& key, const nlohmann::json& j) {
  return MappedDrive{key.empty() ? '\0' : key[0], j.value("remote", ""), j.value("user", ""),
                     j.value("persistent", false)};
}

}  // namespace

void MappedDrives::add(const MappedDrive& drive) const {
  store_.update(kDocument, [&](nlohmann::json& doc) {
    doc[key_of(drive.letter)] = {
        {"remote", drive.remote}, {"user", drive.user}, {"persistent", drive.persistent}};
  });
}

bool MappedDrives::remove(char letter) const {
  bool removed = false;
  store_.update(kDocument, [&](nlohmann::json& doc) { removed = doc.erase(key_of(letter)) > 0; });
  return removed;
}

std::optional<MappedDrive> MappedDrives::find(char letter) const {
  auto doc = store_.read(kDocument);
  auto key = key_of(letter);
  auto it = doc.find(key);
  if (it == doc.end()) return std::nullopt;
  return drive_of(key, *it);
}

std::vector<MappedDrive> MappedDrives::list() const {
  std::vector<MappedDrive> all;
  auto doc = store_.read(kDocument);
  for (const auto& [key, entry] : doc.items()) all.push_back(drive_of(key, entry));
  return all;
}

bool is_this_machine(const Facts& facts, std::string_view server) {
  return winpath::iequals(server, facts.computer_name) || winpath::iequals(server, "localhost") ||
         server == "127.0.0.1" || server == ".";
}

std::optional<std::string> resolve_share(const Host& host, std::string_view unc_root) {
  auto root = winpath::strip_backslash(unc_root);
  if (!winpath::is_unc(root)) return std::nullopt;
  auto rest = std::string_view(root).substr(2);
  auto slash = rest.find('\\');
  if (slash == std::string_view::npos) return std::nullopt;
  auto server = rest.substr(0, slash);
  auto name = rest.substr(slash + 1);
  if (name.empty() || name.find('\\') != std::string_view::npos) return std::nullopt;
  if (!is_this_machine(host.facts(), server)) return std::nullopt;
  auto share = Shares(host.state()).find(name);
  if (!share) return std::nullopt;
  try {
    if (!host.files().folder_exists(share->path)) return std::nullopt;
    return host.files().native(share->path);
  } catch (const Error&) {
    return std::nullopt;
  }
}

bool drive_letter_in_use(const Host& host, char letter) {
  if (MappedDrives(host.state()).find(letter)) return true;
  return host.files().folder_exists(std::string(1, letter) + ":\\");
}

void install_network(Host& host) {
  const Host& view = host;
  host.files().set_share_lookup(
      [&view](std::string_view unc_root) { return resolve_share(view, unc_root); });
  host.files().set_drive_lookup([&view](char letter) -> std::optional<std::string> {
    auto drive = MappedDrives(view.state()).find(letter);
    if (!drive) return std::nullopt;
    return resolve_share(view, drive->remote);
  });
}

}  // namespace host::state
