velmora_test(windows_classes_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_comandos_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/red_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/servicios_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/apis_test.cpp
  LIBS velmora_core)
add_dependencies(windows_classes_test velmora-cmd)
