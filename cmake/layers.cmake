# The build's rules for the layers.
#
# Each layer is one library with its own include root: a folder in the build
# tree that holds links to the layer's own source folders and nothing else.
# A layer therefore finds the headers of exactly the layers it links, under
# the same names as in the source tree ("console/text_screen.h"); the source
# tree's top folder is on no layer's include path.

# layer_include_root(<target> <visibility> <path>...): links each path of the
# source tree (a folder or a single header) into the target's include root.
function(layer_include_root target visibility)
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} ${root})
endfunction()

# The layers above the console reach the machine only through it: their
# sources are compiled with forbidden.h read first, which turns a POSIX file,
# terminal or signal call and the SDL headers and calls into compile errors.
function(forbid_system_calls target)
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/cmake/forbidden.h)
endfunction()
