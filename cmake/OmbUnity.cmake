# Batched ("unity") compiling: with OMB_UNITY on, the sources of a library or
# test program are compiled a few at a time, each batch one file that
# includes its sources, so that the headers they share are read and their
# inline code compiled once a batch instead of once a file. scripts/test
# turns it on; a build configured by hand compiles file by file.
#
# Files of one batch share one translation unit, so what one of them declares
# at file scope is seen by the files after it. To keep a file batchable:
#   - give file-local helpers (anonymous namespace, static) names of their
#     own, or put them in a namespace named after the file;
#   - a `using namespace` at file scope reaches the later files of the
#     batch: prefer it inside a function or a namespace of the file's own;
#   - #undef at the end of the file any macro it defines.
# A file that cannot be batched sets the source property
# OMB_UNITY_SKIP (set_source_files_properties(F PROPERTIES OMB_UNITY_SKIP ON))
# before its target calls omb_unity; files with compile options or
# definitions of their own, and files that include Xlib, are compiled alone
# anyway. Batches follow the order of the paths, so a new file moves the
# files after it; a build with both batch sizes 0 (each target one batch)
# shows every clash at once.
#
# The batch files include their sources by paths relative to the source
# tree, found through its include directory, so that two trees at different
# places make the same batch files and the compiler cache serves both.

option(OMB_UNITY "Compile each library's and test program's sources in batches" OFF)
set(OMB_UNITY_BATCH_SIZE 8 CACHE STRING "Sources in one batch of an optimised library")
set(OMB_UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Sources in one batch of a test program")

# omb_unity(TARGET BATCH_SIZE): compiles TARGET's .cpp sources in batches of
# up to BATCH_SIZE (0: all in one), in the order of their paths, when
# OMB_UNITY is on.
function(omb_unity target batch_size)
  if(NOT OMB_UNITY)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(batchable "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${source} ABSOLUTE BASE_DIR ${source_dir})
    file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${path})
    if(relative MATCHES "^\\.\\./" OR relative STREQUAL "cmake/empty.cpp")
      continue()
    endif()
    set(own_settings FALSE)
    foreach(property OMB_UNITY_SKIP COMPILE_OPTIONS COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
      get_source_file_property(value ${path} ${property})
      if(value)
        set(own_settings TRUE)
      endif()
    endforeach()
    # Xlib's macros (None, Status, Bool, Window...), also through SDL's
    # window-system header, would reach every later file of the batch.
    file(STRINGS ${path} xlib REGEX "^#include [<\"](X11/|(SDL2/)?SDL_syswm\\.h|support/XvfbDisplay\\.h)")
    if(xlib)
      set(own_settings TRUE)
    endif()
    if(NOT own_settings)
      list(APPEND batchable ${relative})
    endif()
  endforeach()
  list(LENGTH batchable count)
  if(count LESS 2)
    return()
  endif()
  list(SORT batchable)
  if(batch_size EQUAL 0)
    set(batch_size ${count})
  endif()

  set(folder ${CMAKE_BINARY_DIR}/unity/${target})
  set(index 0)
  set(in_batch 0)
  set(content "")
  set(batch_files "")
  foreach(relative IN LISTS batchable)
    string(APPEND content "#include \"${relative}\"\n")
    math(EXPR in_batch "${in_batch} + 1")
    if(in_batch EQUAL batch_size)
      file(CONFIGURE OUTPUT ${folder}/batch_${index}.cpp CONTENT "${content}" @ONLY)
      list(APPEND batch_files ${folder}/batch_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(in_batch 0)
      set(content "")
    endif()
  endforeach()
  if(in_batch GREATER 0)
    file(CONFIGURE OUTPUT ${folder}/batch_${index}.cpp CONTENT "${content}" @ONLY)
    list(APPEND batch_files ${folder}/batch_${index}.cpp)
  endif()

  # The batched sources stay in the target, for editors, but are not
  # compiled on their own.
  list(TRANSFORM batchable PREPEND ${CMAKE_SOURCE_DIR}/)
  set_source_files_properties(${batchable} TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batch_files})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR})
  # g++ takes a batched file for a header, and so warns of each test class
  # derived from a fixture in an anonymous namespace, which is as meant.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
