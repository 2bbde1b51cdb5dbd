#pragma once
// The product's own connection to its database: a MySQL access object whose account comes from
// the product's settings (mysql_servidor, mysql_basedatos, mysql_usuario, mysql_clave,
// mysql_driver), as the product's screens and table classes connect.
#include "clases/mysql.h"

namespace velmora {

struct RunContext;

// Sets the object's host, database, user, password and driver from the trimmed settings.
// host::Error when the settings object is not loaded or lacks one of them.
void usar_parametros_del_producto(RunContext& run, mysql& conexion);

}  // namespace velmora
