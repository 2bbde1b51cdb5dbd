velmora_test(net_unit_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ftp_url_test.cpp ${CMAKE_CURRENT_LIST_DIR}/soap_envelope_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/json_reply_test.cpp
  LIBS velmora_net)
# One FTP server and one SOAP server per program (WHOLE).
velmora_test(net_ftp_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ftp_transfer_test.cpp ${CMAKE_CURRENT_LIST_DIR}/ftp_session_test.cpp
  LIBS velmora_net)
velmora_test(net_soap_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_client_test.cpp
  LIBS velmora_net)
