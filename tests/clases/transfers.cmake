velmora_test(transfers_unit_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_test.cpp ${CMAKE_CURRENT_LIST_DIR}/zip_options_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/leer_numero_test.cpp
  LIBS velmora_core)
# Each program starts its server once (WHOLE).
velmora_test(transfers_ftp_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ftp_transfer_class_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ftp_class_test.cpp
  LIBS velmora_core)
velmora_test(transfers_webservices_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/webservices_test.cpp
  LIBS velmora_core)
