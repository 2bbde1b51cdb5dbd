# Upgrade of a data folder's tables against copying their files.
add_executable(structure_engine_bench ${CMAKE_CURRENT_LIST_DIR}/structure_engine_bench.cpp)
target_link_libraries(structure_engine_bench PRIVATE velmora_core velmora_testsupport
  benchmark::benchmark)
