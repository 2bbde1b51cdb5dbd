# The MySQL access class against a private MariaDB server (started once per program).
velmora_test(mysql_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mysql_test.cpp
  LIBS velmora_core)
if(TARGET velmora-cmd)
  add_dependencies(mysql_test velmora-cmd)
endif()

velmora_test(mysql_texts_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/mysql_texts_test.cpp
  LIBS velmora_core)
