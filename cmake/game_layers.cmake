# The platform's interface and the game's layers above it: the console
# services, the game, the sites and the flow of screens. The native build and
# the browser build both define them here, from the same include roots and
# with the same refusals.
add_library(platform INTERFACE)
layer_include_root(platform INTERFACE platform/platform.h)

file(GLOB console_sources CONFIGURE_DEPENDS ${VORNAKESTER_TOP}/console/*.cpp)
add_library(console STATIC ${console_sources})
layer_include_root(console PUBLIC console)
target_link_libraries(console PUBLIC platform)
forbid_system_calls(console)
layer_links_alone(console)

file(GLOB game_sources CONFIGURE_DEPENDS ${VORNAKESTER_TOP}/game/*.cpp)
add_library(game STATIC ${game_sources})
layer_include_root(game PUBLIC game)
target_link_libraries(game PUBLIC console)
forbid_system_calls(game)
layer_links_alone(game)

file(GLOB sites_sources CONFIGURE_DEPENDS ${VORNAKESTER_TOP}/sites/*.cpp)
add_library(sites STATIC ${sites_sources})
layer_include_root(sites PUBLIC sites)
target_link_libraries(sites PUBLIC game)
forbid_system_calls(sites)
layer_links_alone(sites)

file(GLOB app_sources CONFIGURE_DEPENDS ${VORNAKESTER_TOP}/app/*.cpp)
add_library(app STATIC ${app_sources})
layer_include_root(app PUBLIC app)
target_link_libraries(app PUBLIC sites game)
forbid_system_calls(app)
layer_links_alone(app)
