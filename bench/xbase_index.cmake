# Tag build against std::sort, tag seeks against std::map (ratios reported as counters).
add_executable(xbase_index_bench ${CMAKE_CURRENT_LIST_DIR}/xbase_index/index_bench.cpp)
target_link_libraries(xbase_index_bench PRIVATE velmora_xbase velmora_testsupport benchmark::benchmark)
