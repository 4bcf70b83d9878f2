include(${CMAKE_CURRENT_LIST_DIR}/OmbUnity.cmake)

# Sources of one folder (not its subfolders); files ending in _main.cpp are
# program entry points and stay out of the libraries.
function(omb_folder_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(FILTER srcs EXCLUDE REGEX "_main\\.cpp$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# One object library per engine folder, then one static library of them all.
# Tables and persistent classes register themselves from static initialisers,
# so users link the library whole (omb_link_whole).
function(omb_engine_library name)
  add_library(${name} STATIC)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,omb_common>")
  foreach(dir IN LISTS ARGN)
    omb_folder_sources(srcs ${dir})
    if(srcs)
      string(REPLACE "/" "_" objname "omb_obj_${dir}")
      add_library(${objname} OBJECT ${srcs})
      target_include_directories(${objname} PUBLIC ${CMAKE_SOURCE_DIR})
      target_include_directories(${objname} PUBLIC $<TARGET_PROPERTY:ZLIB::ZLIB,INTERFACE_INCLUDE_DIRECTORIES>)
      target_sources(${name} PRIVATE $<TARGET_OBJECTS:${objname}>)
      omb_unity(${objname} ${OMB_UNITY_BATCH_SIZE})
    endif()
  endforeach()
  # A static library needs at least one source of its own.
  target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
endfunction()

function(omb_link_whole target)
  foreach(lib IN LISTS ARGN)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${lib}>")
  endforeach()
endfunction()
