# The map page of the web build (included by src/screen/web/web.cmake): map.html beside the
# program's index.html in page/, with
#   saku_map.js, saku_map.wasm   the engine and the batch's subcommands, with the calls of
#                                src/map_page/ (a module of its own: the program's saku.wasm
#                                stays as it is)
#   map_page.js                  the page's script, bundled by esbuild with d3-geo and
#                                topojson-client (src/map_page/web/node_modules, installed by
#                                scripts/web.sh with npm ci from the lock file)
#   world-50m.json, world-110m.json   Natural Earth's countries at 1:50m and 1:110m
#                                (world-atlas): the fine coastlines and borders, and the coarse
#                                ones drawn while the globe moves
set(map_web_dir ${CMAKE_CURRENT_SOURCE_DIR}/src/map_page/web)
set(map_node_modules ${map_web_dir}/node_modules)

# The engine, the batch and the calls compiled once more for this module, with C++
# exceptions caught (the batch reports a bad date or a missing file by throwing) by
# WebAssembly's own exception handling (emscripten's JavaScript exceptions made the path's
# computation about 1.8 times as slow); the program's libraries keep emscripten's default of
# none.
set(map_srcs)
foreach(lib saku_text saku_files saku_catalogue saku_besselian saku_local saku_eclipse_path
            saku_central saku_batch saku_map_page)
  get_target_property(lib_srcs ${lib} SOURCES)
  list(APPEND map_srcs ${lib_srcs})
endforeach()
add_executable(saku_map_module ${map_srcs})
target_include_directories(saku_map_module PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
target_compile_options(saku_map_module PRIVATE -fwasm-exceptions)
target_link_options(saku_map_module PRIVATE
  -fwasm-exceptions -sMODULARIZE=1 -sEXPORT_NAME=createSakuMap -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web -sINVOKE_RUN=0 --no-entry
  -sEXPORTED_FUNCTIONS=_saku_map_command,_saku_map_element_files,_saku_map_sites,_saku_map_open,_saku_map_frame,_saku_map_instant,_saku_map_close,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString)
set_target_properties(saku_map_module PROPERTIES OUTPUT_NAME saku_map RUNTIME_OUTPUT_DIRECTORY ${web_page_dir})

set(map_script ${web_page_dir}/map_page.js)
file(GLOB map_script_srcs CONFIGURE_DEPENDS ${map_web_dir}/*.js)
add_custom_command(OUTPUT ${map_script}
  COMMAND ${map_node_modules}/.bin/esbuild ${map_web_dir}/main.js --bundle --minify
          --format=iife --target=es2020 --outfile=${map_script} --log-level=warning
  DEPENDS ${map_script_srcs} ${map_web_dir}/package-lock.json
  WORKING_DIRECTORY ${map_web_dir} VERBATIM)
add_custom_target(saku_map_page_files ALL
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${map_web_dir}/map.html ${web_page_dir}
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${map_node_modules}/world-atlas/countries-50m.json
          ${web_page_dir}/world-50m.json
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${map_node_modules}/world-atlas/countries-110m.json
          ${web_page_dir}/world-110m.json
  DEPENDS ${map_script} VERBATIM)
add_dependencies(saku_map_module saku_web_page saku_map_page_files)
