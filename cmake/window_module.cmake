# The SDL2 window presenter, as a module that saku loads only when it opens a window
# (src/screen/sdl/window_module.h): saku itself links no SDL, so a subcommand, --help,
# --version and a headless run load none of it.
#
#   saku_sdl            the presenter (static; also linked directly by the window tests'
#                       scene program)
#   saku_window         saku-window.so, beside saku in the build folder; installed in
#                       lib/saku/ (cmake/install.cmake)
#   saku_window_loader  what saku links to find and load the module
find_package(SDL2 REQUIRED)
add_library(saku_sdl STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/screen/sdl/sdl_platform.cpp)
target_include_directories(saku_sdl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(saku_sdl PUBLIC saku_screen SDL2::SDL2)

add_library(saku_window MODULE ${CMAKE_CURRENT_SOURCE_DIR}/src/screen/sdl/window_entry.cpp)
target_link_libraries(saku_window PRIVATE saku_sdl)
# The module exports its entry point only, not the screen code it carries.
target_link_options(saku_window PRIVATE -Wl,--exclude-libs,ALL -Wl,-z,defs)
set_target_properties(saku_window PROPERTIES PREFIX "" OUTPUT_NAME saku-window SUFFIX .so
                      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})

add_library(saku_window_loader STATIC ${CMAKE_CURRENT_SOURCE_DIR}/src/screen/sdl/window_loader.cpp)
target_include_directories(saku_window_loader PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(saku_window_loader PUBLIC saku_screen saku_catalogue ${CMAKE_DL_LIBS})
target_compile_definitions(saku_window_loader PUBLIC SAKU_WITH_SDL=1)
