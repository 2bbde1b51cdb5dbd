velmora_test(host_core_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/paths_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/files_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/process_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/com_registry_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_log_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clock_test.cpp
  LIBS velmora_host)
