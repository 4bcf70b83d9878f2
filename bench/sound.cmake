# The mixer is measured beside SDL's own mixing of the same buffers.
target_link_libraries(bench_sound PRIVATE SDL2::SDL2)
