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
  # A header from outside the roots but inside the source or build tree is
  # refused (forbid_system_calls narrows this further).
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    sh ${VORNAKESTER_TOP}/cmake/check_layer_includes.sh
    --outside-of ${VORNAKESTER_TOP} --outside-of ${CMAKE_BINARY_DIR})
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

# The layers above the platform reach the machine only through it. Their
# sources are compiled with forbidden.h read first, which turns the system's
# headers and its file, process, terminal, signal, clock and environment calls,
# SDL's and emscripten's, and inline assembly into compile errors; and through
# check_layer_includes.sh, which refuses a header a layer's own files include
# from outside its include roots and the C++ library.
function(forbid_system_calls target)
  target_compile_options(${target} PRIVATE -include ${VORNAKESTER_TOP}/cmake/forbidden.h)
  set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
    sh ${VORNAKESTER_TOP}/cmake/check_layer_includes.sh)
endfunction()

# The static libraries the target links, and those they link, as generator
# expressions of their files.
function(layer_archives_below target out)
  set(archives "")
  get_target_property(type ${target} TYPE)
  if(type STREQUAL INTERFACE_LIBRARY)
    get_target_property(libraries ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(libraries ${target} LINK_LIBRARIES)
  endif()
  foreach(library IN LISTS libraries)
    if(TARGET ${library})
      get_target_property(type ${library} TYPE)
      if(type STREQUAL STATIC_LIBRARY)
        list(APPEND archives $<TARGET_FILE:${library}>)
      endif()
      layer_archives_below(${library} below)
      list(APPEND archives ${below})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES archives)
  set(${out} ${archives} PARENT_SCOPE)
endfunction()

# check_layer_archive(<target>): each time the layer's archive is built,
# check_layer_archive.sh refuses a symbol its objects take from outside the
# layers (the C and C++ libraries, or any other) that layer_symbols.txt does
# not allow, and, on x86, an instruction that reaches the machine directly.
# The archive of a refused layer is removed, so the next build checks again.
# It uses the toolchain's nm and objdump, so it holds for a cross build and
# the browser's WebAssembly too (whose instructions reach nothing but the page).
function(check_layer_archive target)
  set(nm ${CMAKE_NM})
  # binutils' nm reads no WebAssembly: without llvm-nm, emscripten's own (a
  # slower wrapper of it).
  if(EMSCRIPTEN AND NOT nm MATCHES "llvm-nm")
    set(nm ${EMSCRIPTEN_ROOT_PATH}/emnm)
  endif()
  if(NOT nm)
    message(FATAL_ERROR "No nm found to check the layers' archives with")
  endif()
  set(objdump -)
  if(NOT EMSCRIPTEN AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
    if(NOT CMAKE_OBJDUMP)
      message(FATAL_ERROR "No objdump found to check the layers' archives with")
    endif()
    set(objdump ${CMAKE_OBJDUMP})
  endif()
  layer_archives_below(${target} below)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND sh ${VORNAKESTER_TOP}/cmake/check_layer_archive.sh ${nm} ${objdump}
      ${VORNAKESTER_TOP}/cmake/layer_symbols.txt $<TARGET_FILE:${target}> ${below}
    VERBATIM)
endfunction()
