velmora_test(lock_version_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/app_bloqueo_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/app_registro_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/version_test.cpp
  LIBS velmora_core)
# The version reader's question to the maker's web service (a SOAP server started once).
velmora_test(version_web_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/version_web_test.cpp
  LIBS velmora_core)
