velmora_test(wizard_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wizard_environment_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_opening_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_navigation_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_contact_test.cpp
  LIBS velmora_wizard Qt6::Test)
