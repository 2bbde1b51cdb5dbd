#pragma once
// A set of open tables (a data session): numbered work areas with aliases, the current
// selection, the default folder and search path that bare table names resolve through, and
// the working environment that its tables follow.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/environment.h"
#include "xbase/table.h"

namespace host {
class FileSystem;
}

namespace xbase {

struct OpenOptions {
  std::string alias;              // empty: the file's stem
  std::optional<bool> exclusive;  // empty: the environment's choice
  bool again = false;             // a second work area on a table this set has open
  bool select = true;             // make the new work area current
};

// Called after every table or cursor opens in a set; the index layer opens the structural
// index here and attaches itself to the table.
using TableOpened = std::function<void(Table& table)>;

class Session {
 public:
  Session(const host::FileSystem& files, Environment env = {});
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  Environment& environment() { return env_; }
  const Environment& environment() const { return env_; }
  const host::FileSystem& files() const { return files_; }

  // Folder where bare names are looked for first (SET DEFAULT); Windows path.
  void set_default_folder(std::string_view folder);
  const std::string& default_folder() const { return default_folder_; }
  // Folders searched after it, in order (SET PATH, ";" or "," separated).
  void set_search_path(std::string_view folders);
  const std::vector<std::string>& search_path() const { return search_path_; }
  // Windows path of a table name: ".dbf" added when it has no extension; a bare name is
  // looked for in the default folder, then along the path (letter case ignored); a relative
  // path is taken from the default folder. Error(file_not_found) when nothing is there.
  std::string resolve(std::string_view name) const;

  // Opens a table in the lowest free work area. Error(alias_in_use) when the alias is taken,
  // Error(file_in_use) when the table is open here already and `again` is not set.
  Table& use(std::string_view name, const OpenOptions& options = {});
  // Creates a table and opens it exclusively under its stem (or `alias`).
  Table& create_table(std::string_view name, const std::vector<FieldSpec>& columns,
                      std::string_view alias = {});
  // An in-memory table under `alias`; one already open under that alias is closed first.
  Table& create_cursor(std::string_view alias, const std::vector<FieldSpec>& columns);

  bool used(std::string_view alias) const;
  Table* find(std::string_view alias);
  // Error(alias_not_found) when no work area has the alias.
  Table& table(std::string_view alias);
  // The table in the current work area; Error(no_table_open) when it is empty.
  Table& current();
  // Work area of an alias, 0 when none (SELECT("alias")).
  int area_of(std::string_view alias) const;
  std::string alias_of(int area) const;
  int selected_area() const { return selected_; }
  // Selects a work area by number (0: the lowest free one) or by alias.
  void select(int area);
  void select(std::string_view alias);
  // Aliases of the open work areas in area order.
  std::vector<std::string> aliases() const;

  void close(std::string_view alias);
  void close_all();

  void on_table_opened(TableOpened hook) { table_opened_ = std::move(hook); }

 private:
  struct Area {
    std::string alias;
    std::unique_ptr<Table> table;
  };
  std::string on_disk(const std::string& path) const;
  int free_area() const;
  Table& place(std::string alias, Table table, bool select);
  const Area* area_by_alias(std::string_view alias) const;

  const host::FileSystem& files_;
  Environment env_;
  std::string default_folder_;
  std::vector<std::string> search_path_;
  std::map<int, Area> areas_;
  int selected_ = 1;
  TableOpened table_opened_;
};

// The sets of open tables of a run, numbered from 1, one of them current.
class Sessions {
 public:
  explicit Sessions(const host::FileSystem& files);
  // Creates a new set with the default environment and returns its number.
  int create();
  Session& current();
  int current_number() const { return current_; }
  // False (and the current set kept) for an unknown number.
  bool set_current(int number);
  Session* find(int number);
  void release(int number);

 private:
  const host::FileSystem& files_;
  std::map<int, std::unique_ptr<Session>> sessions_;
  int current_ = 1;
  int next_ = 1;
};

}  // namespace xbase
