velmora_test(host_batch_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/batch_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/batch_commands_test.cpp
  LIBS velmora_host)
add_dependencies(host_batch_tests velmora-cmd)
