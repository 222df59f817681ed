# The platform's interface and the game's layers above it: the console
# services, the game, the sites and the flow of screens. The native build and
# the browser build both define them here, from the same include roots and
# with the same refusals.
add_library(platform INTERFACE)
layer_include_root(platform INTERFACE platform/platform.h)

# game_layer(<folder> <layer below>...): the folder's sources as one library
# that reaches the machine only through the layers below it.
function(game_layer folder)
  file(GLOB sources CONFIGURE_DEPENDS ${VORNAKESTER_TOP}/${folder}/*.cpp)
  add_library(${folder} STATIC ${sources})
  layer_include_root(${folder} PUBLIC ${folder})
  target_link_libraries(${folder} PUBLIC ${ARGN})
  forbid_system_calls(${folder})
  check_layer_archive(${folder})
endfunction()

game_layer(console platform)
game_layer(game console)
game_layer(sites game)
game_layer(app sites game)
