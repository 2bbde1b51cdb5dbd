#pragma once
// Batch texts of the dumps and restores, and the client option file that carries the account
// to the database programs, so that no password stands on a command line or in a batch file.
#include <string>
#include <string_view>
#include <vector>

#include "host/secret.h"

namespace host {
class FileSystem;
}

namespace velmora::mysql_batch {

// The files of one batch run (the batch file, the option file with the account), removed
// however the run ends. Each is named before it is written, so a failed write goes too.
class RunFiles {
 public:
  explicit RunFiles(const host::FileSystem& files) : files_(files) {}
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  ~RunFiles();

  void write(const std::string& path, std::string_view bytes);
  // The account in an option file that only its owner can read. An account that the file
  // could not carry as it is (see fits_option_file) is refused with host::Error before
  // anything is written.
  void write_options(const std::string& path, std::string_view user, const host::Secret& password);
  // A file that someone else writes for this run (the batch runner's batch file).
  void remove_later(std::string path) { paths_.push_back(std::move(path)); }

 private:
  const host::FileSystem& files_;
  std::vector<std::string> paths_;
};

// "[client]" with user and password, for --defaults-extra-file.
std::string option_file(std::string_view user, std::string_view password);

// Whether a value can stand in double quotes in the client's option file and mean only itself:
// the file is read line by line, so a line break would start an option of its own, and no
// other control character (NUL, Ctrl-Z, which ends a file read in text mode) belongs there.
bool fits_option_file(std::string_view value);
inline constexpr const char* kCuentaNoValida =
    "El usuario o la contraseña contiene caracteres no permitidos";

struct DumpLines {
  std::string programs_folder;  // Windows folder of mysqldump.exe / mysql.exe
  std::string option_file;      // Windows path of the option file
  std::string database;
  std::string dump_file;  // Windows path of the dump
};

// The dump into a folder: ends with status 1 when mysqldump failed.
std::string backup(const DumpLines& lines);
// The dump of a previous server (explicit credentials), run by the batch runner.
std::string backup_full(const DumpLines& lines);
// Drops, creates and loads the database; ends with status 1 when any step failed.
std::string restore(const DumpLines& lines);
// What a restore takes before it drops anything: whether the database exists (the count of
// databases of that name, written to `probe_file`), then its dump with routines and events
// into `lines.dump_file`. Ends with status 1 when the server refused the account, 2 when the
// dump failed (as it does for a database that does not exist).
std::string safety_dump(const DumpLines& lines, std::string_view probe_file);
// Drops the database: a failed restore into a database that did not exist before.
std::string drop(const DumpLines& lines);

// Whether a text can stand in double quotes on a batch line and mean only itself (no quote and
// no line break; percent signs are doubled).
bool fits_batch_line(std::string_view text);
bool fits_batch_line(const DumpLines& lines);

// The program's path inside a folder, in double quotes.
std::string quoted_program(std::string_view folder, std::string_view program);

}  // namespace velmora::mysql_batch
