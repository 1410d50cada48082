# The engine as one library for other programs: libsaku.a holds the objects of every module
# that saku_engine gathers, its headers keep their folders (#include "catalogue/element_file.h"
# with -I<includedir>/saku), and saku.pc tells pkg-config both. Installed by
# cmake/install.cmake (the Debian package libsaku-dev).
get_target_property(saku_engine_modules saku_engine INTERFACE_LINK_LIBRARIES)
set(saku_engine_objects)
set(SAKU_ENGINE_FOLDERS)
foreach(module ${saku_engine_modules})
  get_target_property(folder ${module} SAKU_FOLDER)
  list(APPEND SAKU_ENGINE_FOLDERS ${folder})
  get_target_property(type ${module} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    list(APPEND saku_engine_objects $<TARGET_OBJECTS:${module}>)
  endif()
endforeach()
add_library(saku_engine_library STATIC ${saku_engine_objects})
set_target_properties(saku_engine_library PROPERTIES OUTPUT_NAME saku LINKER_LANGUAGE CXX)
