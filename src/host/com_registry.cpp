#include "host/com_registry.h"

#include "host/error.h"
#include "host/win_path.h"

namespace host {
namespace {
constexpr std::string_view kDocument = "com";
}

bool ComRegistry::is_registered(std::string_view progid) const {
  auto doc = store_.read(kDocument);
  return doc.contains(winpath::upper(progid));
}

void ComRegistry::require(std::string_view progid) const {
  if (!is_registered(progid))
    throw Error("Class definition " + winpath::upper(progid) + " is not found.", kClassNotFound);
}

void ComRegistry::register_class(std::string_view progid, std::string_view file) const {
  store_.update(kDocument, [&](nlohmann::json& doc) {
    doc[winpath::upper(progid)] = {{"file", std::string(file)}};
  });
}

void ComRegistry::unregister_class(std::string_view progid) const {
  store_.update(kDocument, [&](nlohmann::json& doc) { doc.erase(winpath::upper(progid)); });
}

std::vector<std::string> ComRegistry::classes_of(std::string_view file) const {
  std::vector<std::string> out;
  auto doc = store_.read(kDocument);
  for (auto& [progid, entry] : doc.items()) {
    if (winpath::iequals(entry.value("file", std::string()), file)) out.push_back(progid);
  }
  return out;
}

}  // namespace host
