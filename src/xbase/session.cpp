/*
 * Keeps open tables in numbered work areas and turns the names callers give into files, aliases
 * and tables. Opening or creating works out a path or cursor name, settles the alias, builds the
 * table and hands it to place, which fills the lowest free area, calls the opened hook and may
 * select the area. Later lookups search areas_ by alias, ignoring letter case. Tables keep a
 * pointer to the session's env_, so they must close before it goes away. A second class numbers
 * the sessions and keeps one of them current.
 */
#include "xbase/session.h"

#include "host/files.h"
#include "host/win_path.h"
#include "xbase/error.h"

namespace xbase {

namespace {

// Strips spaces only, not tabs; text made of nothing but spaces gives an empty string.
std::string trimmed(std::string_view text) {
  auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

// Looks at the last path component alone, so a dot in a folder name does not count: C:\a.b\cust
// becomes C:\a.b\cust.dbf. An empty name turns into ".dbf", which resolve tests for.
std::string with_extension(std::string name) {
  if (host::winpath::extension(host::winpath::file_name(name)).empty()) name += ".dbf";
  return name;
}

}  // namespace

Session::Session(const host::FileSystem& files, Environment env)
    : files_(files), env_(std::move(env)) {}

Session::~Session() {
  close_all();
}

void Session::set_default_folder(std::string_view folder) {
  default_folder_ = host::winpath::add_backslash(files_.absolute(trimmed(folder)));
}

void Session::set_search_path(std::string_view folders) {
  search_path_.clear();
  std::string part;
  // Ends one folder of the list. Blank parts are dropped, so "a;;b" gives two folders.
  auto flush = [&] {
    std::string folder = trimmed(part);
    if (!folder.empty()) search_path_.push_back(folder);
    part.clear();
  };
  for (char c : folders) {
    if (c == ';' || c == ',') {
      flush();
    } else {
      part.push_back(c);
    }
  }
  // The last folder has no separator after it, so it is stored here.
  flush();
}

// The path with each component spelled as on disk.
std::string Session::on_disk(const std::string& path) const {
  return files_.windows_path(files_.native(path)).value_or(path);
}

std::string Session::resolve(std::string_view name) const {
  const std::string file = with_extension(trimmed(name));
  if (file.empty() || file == ".dbf") throw_file_not_found(file);
  const std::string base = default_folder_.empty() ? files_.current_folder() : default_folder_;
  // An absolute name is tried as it stands and never falls through to the search path.
  if (host::winpath::is_absolute(file)) {
    if (files_.file_exists(file)) return on_disk(files_.absolute(file));
    throw_file_not_found(file);
  }
  std::string candidate = files_.absolute(host::winpath::normalize(file, base));
  if (files_.file_exists(candidate)) return on_disk(candidate);
  for (const std::string& folder : search_path_) {
    // A relative search folder is itself taken from the default folder, or from the current folder
    // when no default is set.
    std::string root = host::winpath::normalize(folder, base);
    candidate = files_.absolute(host::winpath::normalize(file, host::winpath::add_backslash(root)));
    if (files_.file_exists(candidate)) return on_disk(candidate);
  }
  throw_file_not_found(file);
}

const Session::Area* Session::area_by_alias(std::string_view alias) const {
  const std::string wanted = trimmed(alias);
  for (const auto& [number, area] : areas_)
    if (host::winpath::iequals(area.alias, wanted)) return &area;
  return nullptr;
}

// Gaps are filled first: with areas 1 and 3 in use this gives 2.
int Session::free_area() const {
  int area = 1;
  while (areas_.count(area)) ++area;
  return area;
}

Table& Session::place(std::string alias, Table table, bool select) {
  const int number = free_area();
  Area& area = areas_[number];
  area.alias = std::move(alias);
  // The table lives on the heap, so references handed out stay good while other areas come and go;
  // they end when this area is erased.
  area.table = std::make_unique<Table>(std::move(table));
  if (table_opened_) {
    try {
      table_opened_(*area.table);
    } catch (...) {
      // When the hook fails the area is taken out again and the selection has not moved yet, so
      // the set is as it was before.
      areas_.erase(number);
      throw;
    }
  }
  if (select) selected_ = number;
  return *area.table;
}

Table& Session::use(std::string_view name, const OpenOptions& options) {
  const std::string path = resolve(name);
  std::string alias =
      options.alias.empty()
          ? host::winpath::upper(host::winpath::stem(host::winpath::file_name(path)))
          : host::winpath::upper(trimmed(options.alias));
  // Checked before the file is opened. With `again` set, a second open under the default alias
  // still ends here, so the caller has to give another alias.
  if (area_by_alias(alias)) throw Error(condition::alias_in_use, "Alias name is already in use.");
  if (!options.again) {
    for (const auto& [number, area] : areas_)
      if (!area.table->is_cursor() && host::winpath::iequals(area.table->path(), path))
        throw Error(condition::file_in_use, "File is in use.");
  }
  const bool exclusive = options.exclusive.value_or(env_.exclusive);
  Table table = Table::open(files_, path, exclusive ? OpenMode::exclusive : OpenMode::shared, env_);
  return place(std::move(alias), std::move(table), options.select);
}

Table& Session::create_table(std::string_view name, const std::vector<FieldSpec>& columns,
                             std::string_view alias) {
  const std::string base = default_folder_.empty() ? files_.current_folder() : default_folder_;
  const std::string path =
      files_.absolute(host::winpath::normalize(with_extension(trimmed(name)), base));
  std::string area_alias =
      alias.empty() ? host::winpath::upper(host::winpath::stem(host::winpath::file_name(path)))
                    : host::winpath::upper(trimmed(alias));
  // Comes before Table::create, so an alias clash leaves the disk untouched.
  if (area_by_alias(area_alias))
    throw Error(condition::alias_in_use, "Alias name is already in use.");
  Table table = Table::create(files_, path, columns, env_, !env_.safety);
  return place(std::move(area_alias), std::move(table), true);
}

Table& Session::create_cursor(std::string_view alias, const std::vector<FieldSpec>& columns) {
  std::string name = host::winpath::upper(trimmed(alias));
  // Built before the old cursor is closed: if the columns are refused, the table open under that
  // alias stays open.
  Table table = Table::cursor(name, columns, env_);
  close(name);
  return place(std::move(name), std::move(table), true);
}

bool Session::used(std::string_view alias) const {
  return area_by_alias(alias) != nullptr;
}

Table* Session::find(std::string_view alias) {
  const Area* area = area_by_alias(alias);
  return area ? area->table.get() : nullptr;
}

Table& Session::table(std::string_view alias) {
  if (Table* t = find(alias)) return *t;
  throw Error(condition::alias_not_found,
              "Alias '" + host::winpath::upper(trimmed(alias)) + "' is not found.");
}

Table& Session::current() {
  auto it = areas_.find(selected_);
  if (it == areas_.end())
    throw Error(condition::no_table_open, "No table is open in the current work area.");
  return *it->second.table;
}

int Session::area_of(std::string_view alias) const {
  const std::string wanted = trimmed(alias);
  for (const auto& [number, area] : areas_)
    if (host::winpath::iequals(area.alias, wanted)) return number;
  return 0;
}

std::string Session::alias_of(int area) const {
  auto it = areas_.find(area);
  return it == areas_.end() ? std::string() : it->second.alias;
}

// A number with no table in it is accepted; current() then throws until one is opened there.
void Session::select(int area) {
  selected_ = area <= 0 ? free_area() : area;
}

void Session::select(std::string_view alias) {
  const int area = area_of(alias);
  if (area == 0)
    throw Error(condition::alias_not_found,
                "Alias '" + host::winpath::upper(trimmed(alias)) + "' is not found.");
  selected_ = area;
}

std::vector<std::string> Session::aliases() const {
  std::vector<std::string> out;
  for (const auto& [number, area] : areas_) out.push_back(area.alias);
  return out;
}

void Session::close(std::string_view alias) {
  const int area = area_of(alias);
  // selected_ stays where it was, so closing the selected table leaves an empty current area.
  if (area != 0) areas_.erase(area);
}

void Session::close_all() {
  areas_.clear();
}

Sessions::Sessions(const host::FileSystem& files) : files_(files) {
  // Makes set 1, which current_ already names.
  create();
}

int Sessions::create() {
  // Numbers only go up, so a released number is not given out again.
  const int number = next_++;
  sessions_[number] = std::make_unique<Session>(files_);
  return number;
}

Session& Sessions::current() {
  // The number is always present: set_current refuses unknown ones, and release keeps set 1 and
  // falls back to it.
  return *sessions_.at(current_);
}

bool Sessions::set_current(int number) {
  if (!sessions_.count(number)) return false;
  current_ = number;
  return true;
}

Session* Sessions::find(int number) {
  auto it = sessions_.find(number);
  return it == sessions_.end() ? nullptr : it->second.get();
}

void Sessions::release(int number) {
  if (number == 1) return;  // the default set lives as long as the run
  sessions_.erase(number);
  if (current_ == number) current_ = 1;
}

}  // namespace xbase
