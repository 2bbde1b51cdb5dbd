velmora_test(update_engine_unit_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_rules_test.cpp
  LIBS velmora_core)
# One download server and one web service for the whole program (WHOLE).
velmora_test(update_engine_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/update_run_test.cpp ${CMAKE_CURRENT_LIST_DIR}/update_failure_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_auxiliar_test.cpp
  LIBS velmora_core)
