# Compound indexes, expressions and cursor XML.
velmora_test(xbase_index_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/index/btree_test.cpp
  LIBS velmora_xbase)
