# The readers of what arrives from outside: SOAP replies and WSDL documents, ZIP entries.
velmora_fuzz(fuzz_soap_reply SOURCES ${CMAKE_CURRENT_LIST_DIR}/soap_reply_fuzz.cpp LIBS velmora_net)
velmora_fuzz(fuzz_zip_entries SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_entries_fuzz.cpp LIBS velmora_core)
