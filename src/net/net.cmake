target_sources(velmora_net PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/curl_easy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/local_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_account.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_common.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ftp_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http.cpp
  ${CMAKE_CURRENT_LIST_DIR}/wsdl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soap_envelope.cpp
  ${CMAKE_CURRENT_LIST_DIR}/soap_client.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_reply.cpp)
