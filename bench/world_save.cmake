# The demo game's catalogue gives the world its texts.
target_compile_definitions(bench_world_save PRIVATE OMB_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
