# Installation (cmake --install) and the Debian package (cpack -G DEB, scripts/package.sh).
#
#   bin/saku
#   lib/<multiarch>/saku/saku-window.so   the window presenter, loaded by saku when it opens
#                                   a window (lib/saku/ where there is no multiarch folder)
#   share/saku/                     element files, location.jpn, echead.prn, deltat.* tables
#   share/man/man1/saku.1.gz        docs/saku.1, compressed as Debian wants
#   share/applications/saku.desktop
#   share/icons/hicolor/<N>x<N>/apps/saku.png   drawn by tools/icon/draw_icon at build time
#   share/doc/saku/                 README.md, LICENSE, NOTICE, copyright, changelog.Debian.gz
# and, for programs that use the engine (the component dev, Debian package libsaku-dev):
#   lib/<multiarch>/libsaku.a       the engine library (cmake/engine_library.cmake)
#   lib/<multiarch>/pkgconfig/saku.pc
#   include/saku/<folder>/*.h       the engine's headers, in their folders of src/
#   share/doc/libsaku-dev/          copyright, changelog.Debian.gz, examples/find_eclipse.cpp
include(GNUInstallDirs)
# Everything not marked otherwise belongs to the program (the Debian package saku).
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME program)

set(SAKU_DATA_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/saku)
# Libraries go to Debian's multiarch folder under any prefix (GNUInstallDirs chooses it for
# /usr only), so a package made from a build for /usr/local puts them there too.
set(SAKU_LIB_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR})
if(CMAKE_LIBRARY_ARCHITECTURE AND EXISTS /etc/debian_version AND
   NOT SAKU_LIB_INSTALL_DIR MATCHES "/${CMAKE_LIBRARY_ARCHITECTURE}$")
  set(SAKU_LIB_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/${CMAKE_LIBRARY_ARCHITECTURE})
endif()
set(SAKU_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/saku)

# The program finds its installed data from its own place, so the installation works under
# any prefix: only the path from the binary folder to the data folder is built in.
file(RELATIVE_PATH saku_data_relative ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${SAKU_DATA_INSTALL_DIR})
set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/catalogue/data_directory.cpp APPEND PROPERTY
             COMPILE_DEFINITIONS SAKU_INSTALLED_DATA_RELATIVE="${saku_data_relative}")

install(TARGETS saku RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The window module, found the same way: from the program's folder.
if(TARGET saku_window)
  set(SAKU_WINDOW_INSTALL_DIR ${SAKU_LIB_INSTALL_DIR}/saku)
  file(RELATIVE_PATH saku_window_relative ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${SAKU_WINDOW_INSTALL_DIR})
  set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/src/screen/sdl/window_loader.cpp APPEND PROPERTY
               COMPILE_DEFINITIONS SAKU_WINDOW_MODULE_RELATIVE="${saku_window_relative}")
  install(TARGETS saku_window LIBRARY DESTINATION ${SAKU_WINDOW_INSTALL_DIR})
endif()
# The data folder is matched when installing, so a table added to data/ later is taken too.
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/data/ DESTINATION ${SAKU_DATA_INSTALL_DIR}
        FILES_MATCHING PATTERN "ec*.PRN" PATTERN "location.jpn" PATTERN "echead.prn"
        PATTERN "deltat*")

find_program(SAKU_GZIP gzip REQUIRED)
# gzip -9n: best compression, no name or time stamp (the same bytes on every build).
foreach(doc saku.1:docs/saku.1 changelog.Debian:packaging/changelog.Debian)
  string(REPLACE ":" ";" doc ${doc})
  list(GET doc 0 name)
  list(GET doc 1 source)
  add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     COMMAND ${SAKU_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/${source}
                             > ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz
                     DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source} VERBATIM)
  list(APPEND saku_compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
endforeach()
add_custom_target(saku_compressed_docs ALL DEPENDS ${saku_compressed})
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/saku.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
              ${CMAKE_CURRENT_SOURCE_DIR}/NOTICE ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${SAKU_DOC_INSTALL_DIR})
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/saku.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon: a total eclipse drawn by the screen layer, at the sizes of the hicolor theme.
set(SAKU_ICON_SIZES 16 22 24 32 48 64 128 256)
add_executable(saku_draw_icon tools/icon/draw_icon.cpp)
target_link_libraries(saku_draw_icon PRIVATE saku_screen)
set(saku_icons)
foreach(size ${SAKU_ICON_SIZES})
  list(APPEND saku_icons ${CMAKE_CURRENT_BINARY_DIR}/icons/${size}x${size}/apps/saku.png)
endforeach()
add_custom_command(OUTPUT ${saku_icons}
                   COMMAND saku_draw_icon ${CMAKE_CURRENT_BINARY_DIR}/icons ${SAKU_ICON_SIZES}
                   DEPENDS saku_draw_icon VERBATIM)
add_custom_target(saku_icons ALL DEPENDS ${saku_icons})
install(DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)

# ---- The engine library -----------------------------------------------------------------------
install(TARGETS saku_engine_library ARCHIVE DESTINATION ${SAKU_LIB_INSTALL_DIR} COMPONENT dev)
# Stripped as Debian strips static libraries, when the installation strips (cpack does).
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug --remove-section=.comment
                            --remove-section=.note --enable-deterministic-archives
                            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${SAKU_LIB_INSTALL_DIR}/libsaku.a\"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT dev)
foreach(folder ${SAKU_ENGINE_FOLDERS})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/${folder}/*.h)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/saku/${folder} COMPONENT dev)
endforeach()
# saku.pc names its folders from its own place (pkg-config's pcfiledir), so the installed tree
# may be moved as the program's may.
file(RELATIVE_PATH saku_pc_prefix ${CMAKE_INSTALL_PREFIX}/${SAKU_LIB_INSTALL_DIR}/pkgconfig
     ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" saku_pc_prefix "${saku_pc_prefix}")
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/saku.pc.in ${CMAKE_CURRENT_BINARY_DIR}/saku.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/saku.pc DESTINATION ${SAKU_LIB_INSTALL_DIR}/pkgconfig
        COMPONENT dev)
set(SAKU_DEV_DOC_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/doc/libsaku-dev)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/copyright
              ${CMAKE_CURRENT_BINARY_DIR}/changelog.Debian.gz
        DESTINATION ${SAKU_DEV_DOC_INSTALL_DIR} COMPONENT dev)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/docs/example/find_eclipse.cpp
        DESTINATION ${SAKU_DEV_DOC_INSTALL_DIR}/examples COMPONENT dev)

# ---- Debian packages: saku_<version>-1_<arch>.deb and libsaku-dev_<version>-1_<arch>.deb -----
set(SAKU_PACKAGE_MAINTAINER "SAKU rebuild developers <saku@example.org>" CACHE STRING
    "Maintainer field of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME saku)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(CPACK_PACKAGE_VENDOR "SAKU rebuild developers")
set(CPACK_PACKAGE_CONTACT ${SAKU_PACKAGE_MAINTAINER})
# One package per component. Each description's first line is its summary (the common
# CPACK_PACKAGE_DESCRIPTION_SUMMARY is left at CPack's default, which is then not used); the
# extended descriptions are in lines short enough for dpkg's display.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program dev)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME saku)
string(JOIN "\n" CPACK_DEBIAN_PROGRAM_DESCRIPTION
  "solar-eclipse path program (rebuild of SAKU Ver.2.32)"
  "saku draws the path of any solar eclipse from -3000 to 4000 on an orthographic"
  "world map: the central line, the limits of the umbra and penumbra and the"
  "sunrise and sunset curves, beside the date, type, Saros number, Delta T,"
  "greatest eclipse and contacts. For a site it computes the local circumstances"
  "with pictures of the Sun and Moon; it tabulates the central line on eleven"
  "meridians and exports the path. It rebuilds the MS-DOS / PC-9801 program"
  "SAKU Ver.2.32 with the same screens, keys and texts, in a window or headless.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME libsaku-dev)
string(JOIN "\n" CPACK_DEBIAN_DEV_DESCRIPTION
  "solar-eclipse computations of saku (static library and headers)"
  "The engine of the saku eclipse program, for programs of your own: the reader"
  "of its element catalogue (-3000 to 4000), Delta T, the Besselian geometry,"
  "the path curves and greatest eclipse, local circumstances at a site, the"
  "central line, the site table and the writers of GeoJSON, KML, .llm and"
  "central.prn. A static library with its C++20 headers and a pkg-config file"
  "(pkg-config saku); an example program is in the package's documentation"
  "folder. The element files are in the package saku.")
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS saku)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# --tz reads the system's time-zone database; the engine's civil time links the date library.
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "tzdata")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libhowardhinnant-date-dev, tzdata")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_THREADS 1)
include(CPack)

# The package test: cpack on this build folder, the unpacked program run from elsewhere,
# lintian. It needs dpkg-dev, lintian and file (scripts/test.sh installs them); without them
# it is skipped.
if(SAKU_BUILD_TESTS)
  enable_testing()
  add_test(NAME Package.DebFindsItsDataAndLintianAcceptsIt
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/package/deb_test.sh
                   ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set_tests_properties(Package.DebFindsItsDataAndLintianAcceptsIt PROPERTIES
                       SKIP_RETURN_CODE 77 TIMEOUT 600)
  # The library test: cmake --install into a temporary prefix, the installed headers and the
  # example built through pkg-config (with the build's own compiler flags: a sanitized
  # library needs its runtime).
  set(saku_example_flags "${CMAKE_CXX_FLAGS}")
  if(SAKU_SANITIZE)
    string(APPEND saku_example_flags " -fsanitize=address,undefined")
  endif()
  add_test(NAME Install.TheLibraryBuildsTheExampleThroughPkgConfig
           COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/install/library_test.sh
                   ${CMAKE_CURRENT_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CXX_COMPILER}
                   "${saku_example_flags}")
  set_tests_properties(Install.TheLibraryBuildsTheExampleThroughPkgConfig PROPERTIES
                       SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()
