#pragma once
// The database programs of the batch host: "mysql.exe" and "mysqldump.exe" run the real MariaDB
// client and dump programs against the server that the host settings name ([mysql] socket,
// port). A program named by a path must exist there, as on Windows.
namespace host::batch {

class CommandTable;

void add_mysql_commands(CommandTable& table);

}  // namespace host::batch
