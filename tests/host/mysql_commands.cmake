# The batch host's database programs against a private MariaDB server.
velmora_test(mysql_commands_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mysql_commands_test.cpp
  LIBS velmora_host)
add_dependencies(mysql_commands_test velmora-cmd)
