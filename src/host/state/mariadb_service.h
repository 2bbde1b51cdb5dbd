#pragma once
// The database server's service program: a service registered by "mysqld --install" runs a
// real mariadbd on the data folder beside the package's bin folder, listening where the host
// settings' [mysql] socket and port say, so "localhost" of the system's connections reaches it.
#include "host/state/services.h"

namespace host::state {

// Argument vector of mariadbd for the words of a "mysqld" service command line (the program's
// Windows path first). A data folder without system tables is initialised first, as the
// package's own fresh data folder: root without password and a database "test".
ServiceProgram mariadb_service_program();

}  // namespace host::state
