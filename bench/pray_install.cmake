# The memory an install holds is counted by the pray tests' own operator new.
target_sources(bench_pray_install PRIVATE ${CMAKE_SOURCE_DIR}/tests/pray/LargestAllocation.cpp)
