# The ODBC layer's connection strings and the driver registration (no server needed).
velmora_test(odbc_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/odbc_test.cpp
  LIBS velmora_host)

# The same layer against a private MariaDB server.
velmora_test(odbc_server_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/odbc_server_test.cpp
  LIBS velmora_host)
