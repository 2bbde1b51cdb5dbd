velmora_test(structure_engine_tests LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/structure_names_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_upgrade_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_tags_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_settings_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_probe_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/structure_repair_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/release_builder_test.cpp
  LIBS velmora_core)
