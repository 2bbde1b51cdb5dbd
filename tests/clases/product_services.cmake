# The application object's product services and the product's classes they use; the dialog of
# the compression wrapper under Qt's offscreen platform.
velmora_test(product_services_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/product_services_test.cpp
  LIBS velmora_core)
velmora_test(product_services_mysql_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/product_services_mysql_test.cpp
  LIBS velmora_core)
velmora_test(zip_dialog_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/zip_dialog_test.cpp
  LIBS velmora_wizard Qt6::Widgets)
