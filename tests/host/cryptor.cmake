velmora_test(cryptor_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/ff1_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_cipher_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_cipher_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cryptor_component_test.cpp
  LIBS velmora_host)
