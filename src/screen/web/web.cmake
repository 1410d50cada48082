# The web build (emcmake cmake, see scripts/web.sh): saku compiled to WebAssembly with the
# page presenter, and the page laid out in a folder of its own, page/ in the build folder,
# which holds the page's files and nothing else (it is the folder a web server serves):
#   index.html, saku_page.js   the page and its glue (from this folder)
#   saku.js, saku.wasm         the program
#   data/                      location.jpn and echead.prn (fetched with the page) and the
#                              element files (each fetched when the search first needs it)
set(web_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/screen/web)

# No PNG writer and no script reader in the page: the screen module goes without both.
get_target_property(screen_srcs saku_screen SOURCES)
list(FILTER screen_srcs EXCLUDE REGEX "/(frame_png|headless_platform)\\.cpp$")
set_target_properties(saku_screen PROPERTIES SOURCES "${screen_srcs}")

# The subcommands of the batch front end are for scripts: the page runs the program only.
get_target_property(saku_links saku LINK_LIBRARIES)
list(REMOVE_ITEM saku_links saku_batch)
set_target_properties(saku PROPERTIES LINK_LIBRARIES "${saku_links}")

add_library(saku_web STATIC ${web_dir}/web_platform.cpp)
target_include_directories(saku_web PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_link_libraries(saku_web PUBLIC saku_screen saku_common)
target_compile_definitions(saku_web PUBLIC SAKU_WITH_WEB=1)
target_link_libraries(saku PRIVATE saku_web)

# Asyncify lets the program's waits give control back to the page and carry on where they
# were; the program throws nothing in the page (closing the tab ends it), so exceptions stay
# off, as emscripten has them by default. The runtime exits with main, so that the page hears
# of a run that ends before it began (a usage error).
target_link_options(saku PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
  -sEXIT_RUNTIME=1)

# The program, the page and the data in the page's folder, brought up to date at every build.
set(web_page_dir ${CMAKE_CURRENT_BINARY_DIR}/page)
set_target_properties(saku PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${web_page_dir})
add_custom_target(saku_web_page
  COMMAND ${CMAKE_COMMAND} -E make_directory ${web_page_dir}/data
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${web_dir}/index.html ${web_dir}/saku_page.js
          ${web_page_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/data ${web_page_dir}/data
  VERBATIM)
add_dependencies(saku saku_web_page)

# The map page, map.html, beside the program's page (src/map_page/web/map.cmake).
include(${CMAKE_CURRENT_SOURCE_DIR}/src/map_page/web/map.cmake)
