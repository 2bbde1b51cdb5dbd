velmora_fuzz(xbase_tables_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/xbase_tables_fuzz.cpp LIBS velmora_xbase)
