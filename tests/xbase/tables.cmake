velmora_test(xbase_tables_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/values_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/table_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/damaged_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/session_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/locking_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/crosscheck_test.cpp
  LIBS velmora_xbase)
