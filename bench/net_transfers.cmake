# Download from the loopback FTP server against the curl command, and packing and unpacking
# a folder against the zip and unzip commands (200 MB each). Not run by CTest:
#   build/bench/net_transfers_bench --benchmark_counters_tabular=true
add_executable(net_transfers_bench ${CMAKE_CURRENT_LIST_DIR}/net_transfers_bench.cpp)
target_link_libraries(net_transfers_bench PRIVATE velmora_core velmora_testsupport benchmark::benchmark)
set_target_properties(net_transfers_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
