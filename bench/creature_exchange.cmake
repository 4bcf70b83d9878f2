# The demo game's catalogue gives the monikers their words.
target_compile_definitions(bench_creature_exchange PRIVATE OMB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
