# front_end_module(<name> <source>...): a front end built as a module,
# vornakester-<name>.so, that the game loads only when it is played on
# (launch/front_ends.cpp), so its libraries cost the other front ends nothing.
# Its sources define vornakester_front_end() (platform/common/front_end.h);
# the front end's folder links the module's libraries to vornakester_<name>.
# In the build tree the module lies beside the binary; it is installed in the
# game's library folder, and building the game builds it.
function(front_end_module name)
  set(target vornakester_${name})
  add_library(${target} MODULE ${ARGN})
  set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME vornakester-${name}
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR} CXX_VISIBILITY_PRESET hidden)
  # Its own copies of the static libraries it links stay its own, and every
  # symbol it needs is in them or in the shared libraries it names.
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
  # The shared parts are linked into the module too.
  set_target_properties(platform_common platform_sdl_audio platform_posix PROPERTIES
    POSITION_INDEPENDENT_CODE ON)
  install(TARGETS ${target} LIBRARY DESTINATION ${VORNAKESTER_INSTALL_MODULEDIR})
  set_property(GLOBAL APPEND PROPERTY VORNAKESTER_FRONT_END_MODULES ${target})
endfunction()
