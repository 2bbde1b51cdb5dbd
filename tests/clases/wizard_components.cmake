# The wizard's component and database server steps against the FTP server and, for the server
# set-up, a real mariadbd started as the host's service (WHOLE: one FTP server per program).
velmora_test(wizard_components_test LABEL integration WHOLE TIMEOUT 600
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/wizard_components_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/wizard_mysql_test.cpp
  LIBS velmora_wizard Qt6::Test)
if(TARGET velmora-cmd)
  add_dependencies(wizard_components_test velmora-cmd)
endif()
