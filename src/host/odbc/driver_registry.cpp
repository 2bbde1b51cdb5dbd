#include "host/odbc/driver_registry.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "host/error.h"
#include "host/state_store.h"
#include "host/win_path.h"

namespace host::odbc {
namespace {

namespace fs = std::filesystem;

struct Section {
  std::string name;                // empty for lines before the first section
  std::vector<std::string> lines;  // the lines after the header, as they stand
};

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

std::vector<Section> parse(const std::string& text) {
  std::vector<Section> sections(1);
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string bare = trim(line);
    if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
      sections.push_back({trim(std::string_view(bare).substr(1, bare.size() - 2)), {}});
    } else {
      sections.back().lines.push_back(line);
    }
  }
  return sections;
}

std::string render(const std::vector<Section>& sections) {
  std::string out;
  for (const Section& section : sections) {
    if (!section.name.empty()) out += "[" + section.name + "]\n";
    for (const std::string& line : section.lines) out += line + "\n";
  }
  return out;
}

auto named(std::string_view name) {
  return [name](const Section& s) { return !s.name.empty() && winpath::iequals(s.name, name); };
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_atomic(const fs::path& path, const std::string& text) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  if (ec) throw Error("Cannot create folder " + path.parent_path().string());
  const fs::path temp = path.string() + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.flush()) throw Error("Cannot write file " + temp.string());
  }
  fs::rename(temp, path, ec);
  if (ec) throw Error("Cannot write file " + path.string());
}

}  // namespace

DriverRegistry DriverRegistry::of(const StateStore& state) {
  return DriverRegistry((fs::path(state.folder()) / "odbc").string());
}

DriverRegistry::DriverRegistry(std::string native_folder) : folder_(std::move(native_folder)) {}

std::string DriverRegistry::ini_path() const {
  return (fs::path(folder_) / "odbcinst.ini").string();
}

void DriverRegistry::add(std::string_view name, std::string_view library) const {
  std::vector<Section> sections = parse(read_text(ini_path()));
  std::erase_if(sections, named(name));
  sections.push_back({std::string(name),
                      {"Description = " + std::string(name), "Driver = " + std::string(library),
                       "Setup = " + std::string(library), "UsageCount = 1", ""}});
  write_atomic(ini_path(), render(sections));
}

void DriverRegistry::remove(std::string_view name) const {
  std::vector<Section> sections = parse(read_text(ini_path()));
  if (std::erase_if(sections, named(name)) > 0) write_atomic(ini_path(), render(sections));
}

bool DriverRegistry::contains(std::string_view name) const {
  return !library(name).empty();
}

std::string DriverRegistry::library(std::string_view name) const {
  const std::vector<Section> sections = parse(read_text(ini_path()));
  const auto section = std::find_if(sections.begin(), sections.end(), named(name));
  if (section == sections.end()) return {};
  for (const std::string& line : section->lines) {
    const auto equals = line.find('=');
    if (equals != std::string::npos && winpath::iequals(trim(line.substr(0, equals)), "Driver")) {
      return trim(line.substr(equals + 1));
    }
  }
  return {};
}

void DriverRegistry::make_current() const {
  ::setenv("ODBCSYSINI", folder_.c_str(), 1);
}

std::string mariadb_driver_library() {
  std::vector<fs::path> candidates;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/usr/lib", ec)) {
    if (entry.is_directory(ec)) candidates.push_back(entry.path() / "odbc" / "libmaodbc.so");
  }
  std::sort(candidates.begin(), candidates.end());
  candidates.push_back("/usr/lib/odbc/libmaodbc.so");
  candidates.push_back("/usr/local/lib/odbc/libmaodbc.so");
  for (const fs::path& candidate : candidates) {
    if (fs::is_regular_file(candidate, ec)) return candidate.string();
  }
  return {};
}

}  // namespace host::odbc
