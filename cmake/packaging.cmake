# Installing the game as a desktop application (executable, data, menu entry, icons, AppStream
# metadata, manual page), the Debian package made from that install, and the checks of both.
# Included by CMakeLists.txt after the rinkado target and enable_testing().

# ---------------------------------------------------------------------------------------------
# Files made from templates: the version comes from project().
set(RINKADO_DATA_OUT ${CMAKE_BINARY_DIR}/data)
set(RINKADO_METAINFO ${RINKADO_DATA_OUT}/${RINKADO_APP_ID}.metainfo.xml)
set(RINKADO_DESKTOP ${CMAKE_SOURCE_DIR}/data/${RINKADO_APP_ID}.desktop)
configure_file(data/${RINKADO_APP_ID}.metainfo.xml.in ${RINKADO_METAINFO} @ONLY)
configure_file(data/rinkado.6.in ${RINKADO_DATA_OUT}/rinkado.6 @ONLY)
configure_file(data/changelog.in ${RINKADO_DATA_OUT}/changelog @ONLY)

# Debian ships manual pages and changelogs compressed; -n keeps the archive free of the time, so
# the same sources make the same package.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(file rinkado.6 changelog)
  add_custom_command(OUTPUT ${RINKADO_DATA_OUT}/${file}.gz
    COMMAND ${GZIP_PROGRAM} -9nc ${RINKADO_DATA_OUT}/${file} > ${RINKADO_DATA_OUT}/${file}.gz
    DEPENDS ${RINKADO_DATA_OUT}/${file})
endforeach()
add_custom_target(desktop_data ALL DEPENDS ${RINKADO_DATA_OUT}/rinkado.6.gz
                                           ${RINKADO_DATA_OUT}/changelog.gz)

# ---------------------------------------------------------------------------------------------
# Install rules. The executable goes to games/, Debian's place for games (lintian refuses a
# package of section games without one there; /usr/games and /usr/local/games are on Debian's
# default PATH); the game finds its data at ../share/rinkado from there as from bin/.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS rinkado RUNTIME DESTINATION games)
install(FILES assets/stone.png DESTINATION ${CMAKE_INSTALL_DATADIR}/rinkado)
install(FILES ${RINKADO_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY assets/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "${RINKADO_APP_ID}.png")
install(FILES ${RINKADO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RINKADO_DATA_OUT}/rinkado.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${RINKADO_DATA_OUT}/changelog.gz data/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rinkado)

# ---------------------------------------------------------------------------------------------
# The Debian package: `cpack -G DEB` in the build folder (the Makefile's `make package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rinkado)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Rinkado developers <rinkado@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D table game against the computer")
# Lines under 80 columns, as dpkg shows them.
set(CPACK_PACKAGE_DESCRIPTION
    "A puck slides along a stone table seen in perspective, bouncing off the side\n"
    "cushions. The player drags a paddle across the near end with the mouse while\n"
    "the computer guards the far end; the first side to reach 7 points wins the\n"
    "match. The game's texts are in French.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/rinkado/rinkado)
# The libraries come from dpkg-shlibdeps; the font is opened by name through fontconfig, and a GL
# driver is loaded at run time, so neither shows up among the linked libraries. On Wayland SDL
# loads EGL, and draws the window's title bar with libdecor's plugin where the compositor draws
# none (without it the game says so and plays through X11).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "libgl1-mesa-dri, libegl1, libdecor-0-plugin-1-cairo | libdecor-0-plugin-1")
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES /\\.git/ /build.*/)
include(CPack)

# ---------------------------------------------------------------------------------------------
# Checks: the validators of the desktop entry, the AppStream file and the manual page, and the
# package built, linted, unpacked and played from elsewhere.
add_test(NAME desktop_entry_valid COMMAND desktop-file-validate ${RINKADO_DESKTOP})
add_test(NAME metainfo_valid COMMAND appstreamcli validate --no-net ${RINKADO_METAINFO})
add_test(NAME man_page_renders
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/check_man_page.sh ${RINKADO_DATA_OUT}/rinkado.6)
set_tests_properties(desktop_entry_valid metainfo_valid man_page_renders
                     PROPERTIES LABELS package TIMEOUT 60)
add_test(NAME package_installs_and_runs
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_installs_and_runs PROPERTIES LABELS "package;e2e" TIMEOUT 600
                     RUN_SERIAL TRUE)
