/*
 * Reads and writes small text packages and applies them to the host. read_package accepts a file
 * as a whole or not at all, so self_register and install_package work on checked data. They differ
 * in the kind they accept: a control only registers its classes, while an installer also goes into
 * the "packages" state document, from which installed_packages lists it.
 */
#include "host/state/packages.h"

#include <nlohmann/json.hpp>

#include "host/host.h"
#include "host/win_path.h"

namespace host::state {
namespace {

constexpr std::string_view kDocument = "packages";
constexpr std::string_view kMagic = "VELMORA-PACKAGE";
constexpr long kFail = 0x80004005L;

std::vector<std::string> lines_of(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // A last line without a newline runs to the end of the text. In "a\r\nb" the first piece ends at
  // 2 and gives "a", start becomes 3, the next piece is "b", and start 5 then passes the size of
  // 4.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    std::size_t end = line.find(' ', i);
    if (end == std::string::npos) end = line.size();
    if (end > i) words.push_back(line.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

std::optional<Package> read_package(const Host& host, std::string_view file) {
  const FileSystem& files = host.files();
  if (!files.file_exists(file)) return std::nullopt;
  const auto lines = lines_of(files.read_file(file));
  if (lines.empty()) return std::nullopt;
  const auto head = words_of(lines.front());
  if (head.size() < 2 || head[0] != kMagic) return std::nullopt;
  Package package;
  package.kind = head[1];
  if (package.kind == "installer") {
    // An installer's name is a single word; a name with a blank would give a fourth word and be
    // refused.
    if (head.size() != 3) return std::nullopt;
    package.name = head[2];
  } else if (package.kind != "control" || head.size() != 2) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto words = words_of(lines[i]);
    // One unknown line refuses the whole file, so no caller registers part of a package.
    if (words.size() != 2 || words[0] != "class") return std::nullopt;
    package.classes.push_back(words[1]);
  }
  return package;
}

std::string package_text(const Package& package) {
  std::string text = std::string(kMagic) + " " + package.kind;
  // A control has an empty name, which keeps its first line at the two words read_package wants.
  if (!package.name.empty()) text += " " + package.name;
  text += "\r\n";
  for (const auto& progid : package.classes) text += "class " + progid + "\r\n";
  return text;
}

long self_register(const Host& host, std::string_view file) {
  const auto package = read_package(host, file);
  if (!package || package->kind != "control") return kFail;
  const std::string path = host.files().absolute(file);
  for (const auto& progid : package->classes) host.com().register_class(progid, path);
  return 0;
}

int install_package(const Host& host, std::string_view file, std::string_view name) {
  // Checked apart from read_package, whose nullopt would not tell a missing file (2) from a wrong
  // one (1639).
  if (!host.files().file_exists(file)) return 2;
  const auto package = read_package(host, file);
  if (!package || package->kind != "installer" || !winpath::iequals(package->name, name))
    return 1639;
  const std::string path = host.files().absolute(file);
  for (const auto& progid : package->classes) host.com().register_class(progid, path);
  host.state().update(kDocument, [&](nlohmann::json& doc) {
    auto& list = doc["installed"];
    if (!list.is_array()) list = nlohmann::json::array();
    // Installing again registers the classes again but keeps the first record and its place in the
    // list.
    for (const auto& entry : list)
      if (entry.is_string() && winpath::iequals(entry.get<std::string>(), package->name)) return;
    list.push_back(package->name);
  });
  return 0;
}

std::vector<std::string> installed_packages(const Host& host) {
  std::vector<std::string> names;
  const auto doc = host.state().read(kDocument);
  for (const auto& entry : doc.value("installed", nlohmann::json::array()))
    if (entry.is_string()) names.push_back(entry.get<std::string>());
  return names;
}

}  // namespace host::state
