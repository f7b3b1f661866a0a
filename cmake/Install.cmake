# What an installed Scrivolo consists of, laid out as GNUInstallDirs says: the two programs in
# bin/, their data in share/scrivolo/ (where the program looks when nothing lies beside it), the
# desktop entry, icons, AppStream metainfo and manual pages. Tests, benchmarks and the fuzzer
# stay in the build tree. Then the Debian package that CPack makes of it.
install(TARGETS scrivolo-text RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(man_pages scrivolo-text)
if(SCRIVOLO_GUI)
    install(TARGETS scrivolo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    list(APPEND man_pages scrivolo)

    set(data_dir ${CMAKE_INSTALL_DATADIR}/scrivolo)
    file(GLOB tutorial_images CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/help/*.png)
    install(FILES
        ${PROJECT_SOURCE_DIR}/resources/tips.txt
        $<TARGET_FILE_DIR:scrivolo>/rfc_help.html
        ${PROJECT_SOURCE_DIR}/resources/help/tutorial.htm
        ${tutorial_images}
        ${PROJECT_SOURCE_DIR}/docs/scrivolo-guide.txt
        DESTINATION ${data_dir})

    install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/scrivolo.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${SCRIVOLO_APP_ID}.desktop)
    configure_file(${PROJECT_SOURCE_DIR}/resources/desktop/scrivolo.metainfo.xml.in
        ${PROJECT_BINARY_DIR}/desktop/${SCRIVOLO_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/desktop/${SCRIVOLO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

    # The icon at the sizes the hicolor theme has folders for: the program's own pictures up to 48 px,
    # larger ones drawn from the same 24 px design, and that design as the scalable one.
    set(icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
    foreach(size 16 24 32 48)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/png/app-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME scrivolo.png)
    endforeach()
    foreach(size 64 128 256)
        install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/icons/scrivolo-${size}.png
            DESTINATION ${icons}/${size}x${size}/apps RENAME scrivolo.png)
    endforeach()
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/24/app.svg DESTINATION ${icons}/scalable/apps
        RENAME scrivolo.svg)
endif()

# The manual pages, made from each program's --help at build time (cmake/ManPage.cmake), and
# installed compressed as Debian wants them where gzip is there.
find_program(SCRIVOLO_GZIP gzip)
set(man_outputs "")
foreach(program ${man_pages})
    set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
    add_custom_command(OUTPUT ${page}
        COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}>
            -DTEMPLATE=${PROJECT_SOURCE_DIR}/resources/man/${program}.1.in -DOUTPUT=${page}
            -DVERSION=${SCRIVOLO_VERSION_STRING}
            -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        DEPENDS ${program} ${PROJECT_SOURCE_DIR}/resources/man/${program}.1.in
            ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
        VERBATIM)
    if(SCRIVOLO_GZIP)
        add_custom_command(OUTPUT ${page}.gz
            COMMAND ${SCRIVOLO_GZIP} -9 -n -k -f ${page}
            DEPENDS ${page}
            VERBATIM)
        list(APPEND man_outputs ${page}.gz)
    else()
        list(APPEND man_outputs ${page})
    endif()
endforeach()
add_custom_target(scrivolo_man ALL DEPENDS ${man_outputs})
install(FILES ${man_outputs} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# cpack -G DEB in the build tree: the package scrivolo, its dependencies read from the binaries.
set(CPACK_PACKAGE_NAME scrivolo)
set(CPACK_PACKAGE_VENDOR "Morvenic")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for plain-text RFC documents")
# The long description as the control file wants it, wrapped; CPack indents each line.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Scrivolo shows the RFC documents of the IETF as they were printed, or as a\n"
    "continuous text without page headers and footers, with docking indexes of\n"
    "their sections and pages, Back and Forward, find, copy, and printing one RFC\n"
    "page per sheet. scrivolo-text prints the same texts and indexes in a terminal.")
set(CPACK_PACKAGE_HOMEPAGE_URL ${SCRIVOLO_HOME_PAGE})
set(CPACK_PACKAGE_CONTACT "Scrivolo support <${SCRIVOLO_SUPPORT_EMAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS fonts-liberation)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_GENERATOR DEB)
include(CPack)
