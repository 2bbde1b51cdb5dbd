# Compound indexes, expressions and cursor XML.
velmora_test(xbase_index_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/index/btree_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index/key_sort_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index/expression_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index/table_index_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index/perl_xbase_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/index/cursor_xml_test.cpp
  LIBS velmora_xbase)
