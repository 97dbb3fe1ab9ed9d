# Where `cmake --install` puts pinprint, and the Debian package `make package` builds.
#
#   bin/pinprint                             the command
#   lib/pinprint/libpinprint_driver.so       the module, found from bin/ as ../lib/pinprint/
#   lib/pinprint/rastertopinprint, texttopinprint, pdftopinprint   the CUPS filters, beside the module
#   share/pinprint/profiles/                 the bundled profiles
#   share/ppd/pinprint/*.ppd                 the PPDs, where lpinfo -m finds them
#   SERVERBIN/filter/rastertopinprint ...    links to the filters in CUPS's server folder,
#                                            relative, so that the tree may be staged
#
# Programs find the module and the profiles relative to their own file, links resolved, so
# that the installed tree works wherever it is put.
execute_process(COMMAND cups-config --serverbin OUTPUT_VARIABLE cups_serverbin
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE cups_config_failed)
if(cups_config_failed OR NOT cups_serverbin)
    set(cups_serverbin /usr/lib/cups)
endif()
set(PINPRINT_CUPS_SERVERBIN ${cups_serverbin} CACHE PATH "CUPS's server folder (cups-config --serverbin)")

install(TARGETS pinprint RUNTIME DESTINATION bin)
install(TARGETS pinprint_driver LIBRARY DESTINATION lib/pinprint)
install(TARGETS ${pinprint_filters} RUNTIME DESTINATION lib/pinprint)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/profiles/ DESTINATION share/pinprint/profiles
        FILES_MATCHING PATTERN "*.toml" PATTERN "*.widths")
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/ppd/pinprint DESTINATION share/ppd
        FILES_MATCHING PATTERN "*.ppd")
foreach(filter ${pinprint_filters})
    install(CODE "
        set(link \"\$ENV{DESTDIR}${PINPRINT_CUPS_SERVERBIN}/filter/${filter}\")
        file(MAKE_DIRECTORY \"\$ENV{DESTDIR}${PINPRINT_CUPS_SERVERBIN}/filter\")
        file(RELATIVE_PATH target \"${PINPRINT_CUPS_SERVERBIN}/filter\"
             \"\${CMAKE_INSTALL_PREFIX}/lib/pinprint/${filter}\")
        file(CREATE_LINK \"\${target}\" \"\${link}\" SYMBOLIC)
        message(STATUS \"Linking: \${link}\")")
endforeach()

# The installed tree, staged into a temporary folder, runs without the build tree.
add_test(NAME installed_tree_finds_its_module_and_profiles
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/installed_tree_test.sh ${CMAKE_BINARY_DIR}
                 ${PINPRINT_CUPS_SERVERBIN} "${pinprint_filters}")

include(cmake/package_files.cmake)

# The package, its installed tree run from a scratch root and checked by lintian when it is
# there: slow, so bounded, and skipped where dpkg-deb or cpack is missing.
add_test(NAME package_installs_and_passes_lintian
         COMMAND sh ${CMAKE_SOURCE_DIR}/tests/install/package_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(package_installs_and_passes_lintian PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pinprint)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# The project has no mailing address of its own: a packager names theirs.
set(PINPRINT_MAINTAINER "pinprint developers <pinprint@pinprint.invalid>"
    CACHE STRING "The package's Maintainer field")
set(CPACK_PACKAGE_CONTACT "${PINPRINT_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Printer driver for ESC/P dot-matrix printers, with CUPS filters and PPDs")
set(CPACK_PACKAGE_DESCRIPTION
    "pinprint drives 9-pin and 24-pin ESC/P dot-matrix printers, monochrome or
with a four-colour ribbon, narrow or wide carriage. The pinprint command
prints pictures, PDF documents, drawings and text in the printer's own
fonts, and previews a print stream as a picture. The CUPS filters and PPDs
make CUPS queues for these printers, and pinprint-app serves them to any
IPP Everywhere client.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# What the queues need beyond the libraries the programs link: the server, and the filters
# that turn PDF and pictures into CUPS raster (with Ghostscript).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "cups-daemon, cups-client, cups-filters, ghostscript")
include(CPack)
