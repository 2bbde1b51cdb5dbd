velmora_test(wizard_steps_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wizard_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_provision_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_windows_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_move_test.cpp
  LIBS velmora_wizard Qt6::Test)
add_dependencies(wizard_steps_test velmora-cmd)

# Whole runs from the start button to the last page against the FTP, SOAP and MariaDB servers
# (WHOLE: the servers start once per program).
velmora_test(wizard_sequence_e2e_test LABEL e2e WHOLE TIMEOUT 900
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wizard_sequence_e2e_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_sequence_release.cpp
  LIBS velmora_wizard Qt6::Test)
add_dependencies(wizard_sequence_e2e_test velmora-cmd)
