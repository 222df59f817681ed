# The build's rules for the layers.
#
# Each layer is one library with its own include root: a folder in the build
# tree that holds the layer's own source files and nothing else. A layer
# therefore finds the headers of exactly the layers it links, under the same
# names as in the source tree ("console/text_screen.h"); the source tree's top
# folder is on no layer's include path.
#
# The root's folders are real folders and only its files are links, and the
# layer's sources are compiled from there: a ".." in an include, whether
# relative to the including file or to the root ("game/../sites/sites.h"),
# therefore stays inside the root and finds nothing the layer does not link.

set(VORNAKESTER_TOP ${CMAKE_CURRENT_LIST_DIR}/.. CACHE INTERNAL "")
cmake_path(NORMAL_PATH VORNAKESTER_TOP)
string(REGEX REPLACE "/$" "" VORNAKESTER_TOP "${VORNAKESTER_TOP}")

# layer_include_root(<target> <visibility> <path>...): links each file of each
# path of the source tree (a folder or a single file) into the target's
# include root, and compiles the target's own sources under those paths from
# the root.
function(layer_include_root target visibility)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${root})
  set(linked "")
  foreach(path IN LISTS ARGN)
    set(source ${VORNAKESTER_TOP}/${path})
    if(IS_DIRECTORY ${source})
      file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${VORNAKESTER_TOP} ${source}/*)
    else()
      set(files ${path})
    endif()
    foreach(file IN LISTS files)
      get_filename_component(parent ${root}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${parent})
      file(CREATE_LINK ${VORNAKESTER_TOP}/${file} ${root}/${file} SYMBOLIC)
    endforeach()
    list(APPEND linked ${path})
  endforeach()
  target_include_directories(${target} ${visibility} ${root})
  # Where the layer's own files stand in its root (tests/layering puts its
  # refused sources there).
  list(GET ARGN 0 first)
  if(NOT IS_DIRECTORY ${VORNAKESTER_TOP}/${first})
    get_filename_component(first ${first} DIRECTORY)
  endif()
  set_property(TARGET ${target} PROPERTY LAYER_FOLDER ${first})

  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    return()
  endif()
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(rooted "")
  foreach(file IN LISTS sources)
    cmake_path(ABSOLUTE_PATH file BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE full)
    cmake_path(RELATIVE_PATH full BASE_DIRECTORY ${VORNAKESTER_TOP} OUTPUT_VARIABLE relative)
    set(inside FALSE)
    foreach(path IN LISTS linked)
      cmake_path(IS_PREFIX path ${relative} NORMALIZE prefix)
      if(prefix AND NOT relative MATCHES "^\\.\\.")
        set(inside TRUE)
      endif()
    endforeach()
    if(inside AND EXISTS ${root}/${relative})
      list(APPEND rooted ${root}/${relative})
    else()
      list(APPEND rooted ${file})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${rooted})
endfunction()

# The layers above the platform reach the machine only through it: their
# sources are compiled with forbidden.h read first, which turns a file, process,
# terminal, signal, clock or environment call, the SDL and emscripten headers
# and calls into compile errors.
function(forbid_system_calls target)
  target_compile_options(${target} PRIVATE -include ${VORNAKESTER_TOP}/cmake/forbidden.h)
endfunction()

# layer_links_alone(<target>): links every object of the layer into a program
# with only the libraries the layer itself links, so a call it declared by
# hand into a library it does not link (SDL, say) fails the build.
function(layer_links_alone target)
  # The browser build links everything into one program anyway.
  if(EMSCRIPTEN)
    return()
  endif()
  set(main ${CMAKE_BINARY_DIR}/layers/links_alone.cpp)
  file(WRITE ${main} "int main() { return 0; }\n")
  add_executable(${target}_links_alone ${main})
  target_link_libraries(${target}_links_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
endfunction()
