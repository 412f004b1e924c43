# The .exe's own resources on Windows: the manifest (per-monitor DPI awareness), the game's icon
# packed from the committed PNGs at build time, and the version from project().
enable_language(RC)
set(RINKADO_ICON_SIZES 16 24 32 48 64 128 256)
set(RINKADO_ICON_PNGS "")
foreach(size ${RINKADO_ICON_SIZES})
  list(APPEND RINKADO_ICON_PNGS
       ${CMAKE_SOURCE_DIR}/assets/icons/${size}x${size}/apps/${RINKADO_APP_ID}.png)
endforeach()
set(RINKADO_ICO ${CMAKE_BINARY_DIR}/resources/rinkado.ico)
set(RINKADO_MANIFEST ${CMAKE_BINARY_DIR}/resources/rinkado.manifest)
add_custom_command(OUTPUT ${RINKADO_ICO}
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/make_ico.sh ${RINKADO_ICO} ${RINKADO_ICON_PNGS}
  DEPENDS ${CMAKE_SOURCE_DIR}/tools/make_ico.sh ${RINKADO_ICON_PNGS}
  COMMENT "Packing the icons into rinkado.ico")
configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/rinkado.manifest ${RINKADO_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/cmake/windows/rinkado.rc.in
               ${CMAKE_BINARY_DIR}/resources/rinkado.rc @ONLY)
target_sources(rinkado PRIVATE ${CMAKE_BINARY_DIR}/resources/rinkado.rc)
# windres reads the icon and the manifest itself: CMake does not see them as the script's inputs.
set_source_files_properties(${CMAKE_BINARY_DIR}/resources/rinkado.rc PROPERTIES
                            OBJECT_DEPENDS "${RINKADO_ICO};${RINKADO_MANIFEST}")
# Read back from the linked .exe with the build machine's binutils.
add_test(NAME pe_checks
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/test_pe_checks.sh $<TARGET_FILE:rinkado>
          ${PROJECT_VERSION})
set_tests_properties(pe_checks PROPERTIES LABELS windows TIMEOUT 60)
# The .exe under Wine: its console answers, its failure box, its font and its DPI.
add_test(NAME exe_under_wine
  COMMAND ${CMAKE_SOURCE_DIR}/tests/windows/test_exe_under_wine.sh $<TARGET_FILE:rinkado>
          ${RINKADO_WINDOWS_PREFIX})
set_tests_properties(exe_under_wine PROPERTIES LABELS windows TIMEOUT 600 SKIP_RETURN_CODE 77)
