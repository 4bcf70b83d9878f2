# Lua 5.4 is measured beside the script machine in the same program.
target_include_directories(bench_machine PRIVATE /usr/include/lua5.4)
target_link_libraries(bench_machine PRIVATE lua5.4)
