velmora_test(host_state_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/state_test.cpp
  LIBS velmora_host)
