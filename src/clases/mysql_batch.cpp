#include "clases/mysql_batch.h"

#include "clases/mysql_statements.h"
#include "host/batch/quoting.h"
#include "host/error.h"
#include "host/files.h"
#include "host/win_path.h"

namespace velmora::mysql_batch {
namespace {

constexpr std::string_view kEol = "\r\n";

std::string option_value(std::string_view value) {
  std::string quoted = "\"";
  for (char c : value) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string lines_of(std::initializer_list<std::string> lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += kEol;
  }
  return text;
}

using host::batch::quoted_for_batch;

// Text for echo: cmd's special characters escaped, so a path cannot start a command.
std::string echo_text(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    if (c == '%') {
      escaped += "%%";
      continue;
    }
    if (std::string_view("&|<>^()").find(c) != std::string_view::npos) escaped += '^';
    escaped += c;
  }
  return escaped;
}

// The client's first option names the option file, as the programs require.
std::string client(const DumpLines& lines, std::string_view program) {
  return quoted_program(lines.programs_folder, program) +
         " --defaults-extra-file=" + quoted_for_batch(lines.option_file);
}

std::string dump_command(const DumpLines& lines) {
  return client(lines, "mysqldump.exe") + " " + quoted_for_batch(lines.database) + " > " +
         quoted_for_batch(lines.dump_file);
}

}  // namespace

RunFiles::~RunFiles() {
  for (const std::string& path : paths_) {
    try {
      if (files_.exists(path)) files_.remove_file(path);
    } catch (...) {
      // Nothing more can be done for a file that cannot be removed.
    }
  }
}

void RunFiles::write(const std::string& path, std::string_view bytes) {
  remove_later(path);
  files_.write_file(path, bytes);
}

void RunFiles::write_options(const std::string& path, std::string_view user,
                             const host::Secret& password) {
  if (!fits_option_file(user) || !fits_option_file(password.reveal()))
    throw host::Error(kCuentaNoValida);
  // Restricted while still empty, so the password is never readable by others.
  write(path, "");
  files_.make_private(path);
  files_.write_file(path, option_file(user, password.reveal()));
}

std::string option_file(std::string_view user, std::string_view password) {
  return lines_of({"[client]", "user=" + option_value(user), "password=" + option_value(password)});
}

bool fits_option_file(std::string_view value) {
  for (unsigned char c : value)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool fits_batch_line(std::string_view text) {
  return !host::batch::unquotable_in_batch(text).has_value();
}

bool fits_batch_line(const DumpLines& lines) {
  return fits_batch_line(lines.programs_folder) && fits_batch_line(lines.option_file) &&
         fits_batch_line(lines.database) && fits_batch_line(lines.dump_file);
}

std::string quoted_program(std::string_view folder, std::string_view program) {
  return quoted_for_batch(host::winpath::add_backslash(folder) + std::string(program));
}

std::string backup(const DumpLines& lines) {
  return lines_of({"", "@echo off", "echo Creando copia de seguridad...", dump_command(lines), "",
                   "if errorlevel 1 echo Error: No se pudo respaldar la base de datos.",
                   "if errorlevel 1 exit /b 1",
                   "echo Copia de seguridad finalizada correctamente."});
}

std::string backup_full(const DumpLines& lines) {
  return lines_of({"", "@echo off", "", "echo Creando copia de seguridad...", dump_command(lines),
                   "if errorlevel 1 exit /b 1", ""});
}

std::string restore(const DumpLines& lines) {
  const std::string database = mysql_texts::sql_identifier(lines.database);
  const std::string mysql = client(lines, "mysql.exe");
  // cmd keeps the status of the client across the echo, so both tests see it.
  const std::string failed = "if errorlevel 1 echo Error: No se pudo restaurar la base de datos.";
  const std::string stop = "if errorlevel 1 exit /b 1";
  return lines_of(
      {"@echo off", "echo Restaurando la base de datos...",
       "echo Eliminando base de datos si existe...",
       mysql + " -e " + quoted_for_batch("DROP DATABASE IF EXISTS " + database + ";"), failed, stop,
       "echo Creando base de datos...",
       mysql + " -e " + quoted_for_batch("CREATE DATABASE " + database + ";"), failed, stop,
       "echo Restaurando datos desde " + echo_text(lines.dump_file) + " ...",
       mysql + " " + quoted_for_batch(lines.database) + " < " + quoted_for_batch(lines.dump_file),
       failed, stop, "echo Restauración completada con éxito."});
}

std::string safety_dump(const DumpLines& lines, std::string_view probe_file) {
  const std::string probe =
      "SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = '" +
      mysql_texts::sql_literal(lines.database) + "';";
  return lines_of({"@echo off", "echo Copiando la base de datos actual...",
                   client(lines, "mysql.exe") + " -N -e " + quoted_for_batch(probe) + " > " +
                       quoted_for_batch(probe_file),
                   "if errorlevel 1 exit /b 1",
                   client(lines, "mysqldump.exe") + " --routines --events " +
                       quoted_for_batch(lines.database) + " > " + quoted_for_batch(lines.dump_file),
                   "if errorlevel 1 exit /b 2"});
}

std::string drop(const DumpLines& lines) {
  return lines_of({"@echo off",
                   client(lines, "mysql.exe") + " -e " +
                       quoted_for_batch("DROP DATABASE IF EXISTS " +
                                        mysql_texts::sql_identifier(lines.database) + ";"),
                   "if errorlevel 1 exit /b 1"});
}

}  // namespace velmora::mysql_batch
