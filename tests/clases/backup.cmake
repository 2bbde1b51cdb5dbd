# The backup classes: the full backup and the price snapshots on real tables and archives, then
# the database part against a private MariaDB server and the upload against the FTP server,
# each server started once per program (WHOLE).
velmora_test(backup_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_test.cpp ${CMAKE_CURRENT_LIST_DIR}/bkp_precios_test.cpp
  LIBS velmora_core)
velmora_test(backup_mysql_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_mysql_test.cpp
  LIBS velmora_core)
if(TARGET velmora-cmd)
  add_dependencies(backup_mysql_test velmora-cmd)
endif()
velmora_test(backup_ftp_test LABEL integration WHOLE
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_ftp_test.cpp
  LIBS velmora_core)
