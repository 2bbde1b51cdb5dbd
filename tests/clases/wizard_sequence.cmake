velmora_test(wizard_steps_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wizard_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_provision_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_windows_test.cpp
  LIBS velmora_wizard Qt6::Test)
add_dependencies(wizard_steps_test velmora-cmd)
