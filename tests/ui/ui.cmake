velmora_test(ui_tests LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dialogs_test.cpp
  LIBS velmora_ui_qt Qt6::Widgets)
