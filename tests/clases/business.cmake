# The business figures of the application object over the product's tables made from code.
velmora_test(business_figures_test LABEL unit
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/business_totales_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/business_ventas_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/business_top5_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/business_resumen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/business_compras_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/business_cobranzas_test.cpp
  LIBS velmora_core)

# The product's MySQL-table classes against a private MariaDB server (started once per program).
velmora_test(business_mysql_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/business_mysql_test.cpp
  LIBS velmora_core)
