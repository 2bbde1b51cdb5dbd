velmora_test(start_classes_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/start_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/herramientas_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cryp_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/config_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/usuario_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/errores_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/formularios_test.cpp
  LIBS velmora_core)
