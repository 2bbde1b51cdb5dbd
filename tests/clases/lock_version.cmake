velmora_test(lock_version_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_bloqueo_test.cpp
  LIBS velmora_core)
