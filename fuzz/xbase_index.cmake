# Arbitrary bytes as a compound index file and as an expression: a condition, never a crash.
velmora_fuzz(fuzz_cdx_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/xbase_index/cdx_file_fuzz.cpp
  LIBS velmora_xbase)
velmora_fuzz(fuzz_expression SOURCES ${CMAKE_CURRENT_LIST_DIR}/xbase_index/expression_fuzz.cpp
  LIBS velmora_xbase)
