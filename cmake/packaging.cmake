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
set(RINKADO_TEXTURE ${CMAKE_SOURCE_DIR}/assets/stone.png)
set(RINKADO_ICONS ${CMAKE_SOURCE_DIR}/assets/icons)
set(RINKADO_MAN_PAGE ${RINKADO_DATA_OUT}/rinkado.6.gz)
set(RINKADO_DOCS ${RINKADO_DATA_OUT}/changelog.gz ${CMAKE_SOURCE_DIR}/data/copyright)
install(TARGETS rinkado RUNTIME DESTINATION games)
install(FILES ${RINKADO_TEXTURE} DESTINATION ${CMAKE_INSTALL_DATADIR}/rinkado)
install(FILES ${RINKADO_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${RINKADO_ICONS}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor
        FILES_MATCHING PATTERN "${RINKADO_APP_ID}.png")
install(FILES ${RINKADO_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${RINKADO_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${RINKADO_DOCS} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/rinkado)
# Every file and folder the rules above copy, one a line: `make install` checks that all are there
# before it copies any, since a build made by `make run` lacks the manual page and the changelog
# (tests/package/test_install.sh checks that the list names everything the rules take).
string(JOIN "\n" install_inputs $<TARGET_FILE:rinkado> ${RINKADO_TEXTURE} ${RINKADO_DESKTOP}
       ${RINKADO_ICONS} ${RINKADO_METAINFO} ${RINKADO_MAN_PAGE} ${RINKADO_DOCS})
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/install_inputs.txt CONTENT "${install_inputs}\n")

# ---------------------------------------------------------------------------------------------
# The Debian package: `cpack -G DEB` in the build folder (the Makefile's `make package`).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME rinkado)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_CONTACT "The Rinkado developers <rinkado@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D table game against the computer")
# One string: the summary above is the first line, and CPack indents these lines under it and
# turns the empty one into the " ." that separates paragraphs. Lines under 80 columns, as dpkg
# shows them, and no semicolon (CMake's list separator) in the text.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "A puck slides along a stone table seen in perspective, bouncing off the side\n"
  "cushions. The player drags a paddle across the near end with the mouse while\n"
  "the computer guards the far end, and the first side to reach 7 points wins\n"
  "the match. A slider sets the puck's speed and the computer's reaction time.\n"
  "\n"
  "The game's texts are in French. It draws with OpenGL 3.3, which Mesa's\n"
  "software renderer provides where there is no graphics driver, and opens its\n"
  "window on Wayland or X11.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://github.com/rinkado/rinkado)
# The linked libraries come from dpkg-shlibdeps. What is loaded at run time no scan finds: the font
# fontconfig opens by name, and libGL, which SDL opens for an X11 window (it brings the GLX
# dispatch and Mesa's drivers; without it the game cannot draw at all). On Wayland SDL loads EGL
# instead, and draws the window's title bar with libdecor's plugin where the compositor draws none
# (without it the game says so and plays through X11), and the pointer's hand from a cursor
# theme (without one the pointer keeps its arrow): a desktop with Wayland has those, so they are
# recommended. tests/package/test_minimal_root.sh proves Depends alone starts the game on X11.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1")
string(JOIN ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS libgl1-mesa-dri libegl1
       "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1" "dmz-cursor-theme | adwaita-icon-theme")
set(CPACK_STRIP_FILES ON)
# The folders made for the package get their modes from the umask (the install rules' default
# modes pass through it): they are set once all is in place, so that any umask packs the same.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_folder_modes.cmake)
# Regular expressions; a bracket rather than a backslash, which CPack's generated file would read
# as an invalid escape.
set(CPACK_SOURCE_IGNORE_FILES "/[.]git/" "/build[^/]*/")
# The package's times are those of the last commit unless SOURCE_DATE_EPOCH says otherwise, so that
# the same commit packs into the same bytes (cpack reads this file when it starts).
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_project_config.cmake)
find_program(GIT_PROGRAM git)
file(STRINGS data/changelog.in changelog_signature REGEX "^ -- .*>  ")
string(REGEX REPLACE "^.*>  " "" changelog_date "${changelog_signature}")
execute_process(COMMAND date -u -d "${changelog_date}" +%s OUTPUT_VARIABLE RINKADO_CHANGELOG_EPOCH
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
file(CONFIGURE OUTPUT ${CPACK_PROJECT_CONFIG_FILE} @ONLY CONTENT [[
# Made by cmake/packaging.cmake: SOURCE_DATE_EPOCH for cpack, from the last commit of the sources,
# or from the changelog's date where they are not a git checkout.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch "")
  if(EXISTS "@GIT_PROGRAM@")
    execute_process(COMMAND "@GIT_PROGRAM@" -C "@CMAKE_SOURCE_DIR@" log -1 --format=%ct
                    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    set(epoch "@RINKADO_CHANGELOG_EPOCH@")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
endif()
]])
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
set_tests_properties(man_page_renders PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME package_installs_and_runs
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_package.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_installs_and_runs PROPERTIES LABELS "package;e2e" TIMEOUT 600
                     RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
# The package installed by apt into a fresh minimal Debian (debootstrap, cached between runs in
# ~/.cache/rinkado) and started there. Without root it cannot run, and says so as a skip.
add_test(NAME package_starts_on_minimal_root
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_minimal_root.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_starts_on_minimal_root PROPERTIES LABELS "package;e2e" TIMEOUT 900
                     RUN_SERIAL TRUE SKIP_RETURN_CODE 77)
# A second build of the same sources elsewhere makes the same .deb byte for byte.
add_test(NAME package_reproducible
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_reproducible.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_reproducible PROPERTIES LABELS package TIMEOUT 900 RUN_SERIAL TRUE
                     SKIP_RETURN_CODE 77)
# make install, then make uninstall, leave the prefix as it was.
add_test(NAME install_uninstall
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_install.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install_uninstall PROPERTIES LABELS package TIMEOUT 120 RUN_SERIAL TRUE
                     SKIP_RETURN_CODE 77)
# scripts/install-deps.sh as a user who is not root: through sudo, or else advice and nothing run.
add_test(NAME install_deps_without_root
  COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_install_deps.sh)
set_tests_properties(install_deps_without_root PROPERTIES LABELS package TIMEOUT 60
                     SKIP_RETURN_CODE 77)
