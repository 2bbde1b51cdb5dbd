# The batch host's installers, driver utility and server registration.
velmora_test(installer_commands_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/installer_commands_test.cpp
  LIBS velmora_host)
add_dependencies(installer_commands_test velmora-cmd)
