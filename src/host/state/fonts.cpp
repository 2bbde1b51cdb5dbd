#include "host/state/fonts.h"

#include "host/error.h"
#include "host/host.h"
#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "fonts";

// sfnt version tags of TrueType ("\0\1\0\0", "true"), OpenType ("OTTO") and collections ("ttcf").
bool is_font(std::string_view head) {
  if (head.size() < 4) return false;
  auto tag = head.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "OTTO" || tag == "ttcf";
}

}  // namespace

int add_font_resource(const Host& host, std::string_view font_file) {
  std::string path;
  try {
    path = host.files().absolute(font_file);
    if (!host.files().file_exists(path) || !is_font(host.files().read_file(path))) return 0;
  } catch (const Error&) {
    return 0;
  }
  host.state().update(kDocument, [&](nlohmann::json& doc) {
    auto& list = doc["session"];
    if (!list.is_array()) list = nlohmann::json::array();
    for (const auto& f : list) {
      if (winpath::iequals(f.get<std::string>(), path)) return;
    }
    list.push_back(path);
  });
  return 1;
}

std::vector<std::string> session_fonts(const Host& host) {
  std::vector<std::string> all;
  auto doc = host.state().read(kDocument);
  for (const auto& f : doc.value("session", nlohmann::json::array()))
    all.push_back(f.get<std::string>());
  return all;
}

}  // namespace host::state
