# What makes the installed tree a package Debian users recognise: the manual pages
# (compressed, as Debian ships them), README and examples with the copyright file and the
# changelog in share/doc/pinprint, and the bash completion of the pinprint command.
#
#   share/man/man1/pinprint.1.gz, pinprint-SUB.1.gz, pinprint-app.1.gz
#   share/man/man8/rastertopinprint.8.gz, texttopinprint.8.gz, pdftopinprint.8.gz
#   share/doc/pinprint/{copyright, changelog.gz, README.md, profiles/README.md, examples/}
#   share/bash-completion/completions/pinprint
find_program(GZIP gzip REQUIRED)

file(GLOB man_pages CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/docs/man/*.[18])
set(compressed_docs)
foreach(page ${man_pages})
    get_filename_component(name ${page} NAME)
    string(REGEX REPLACE ".*\\.([18])$" "\\1" section ${name})
    set(compressed ${CMAKE_BINARY_DIR}/share/man/man${section}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/man/man${section}
        COMMAND ${GZIP} -9nc ${page} > ${compressed}
        DEPENDS ${page} VERBATIM)
    list(APPEND compressed_docs ${compressed})
    install(FILES ${compressed} DESTINATION share/man/man${section})
endforeach()

set(changelog ${CMAKE_BINARY_DIR}/share/doc/pinprint/changelog.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/pinprint
    COMMAND ${GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog VERBATIM)
add_custom_target(pinprint_package_docs ALL DEPENDS ${compressed_docs} ${changelog})

install(FILES ${changelog} ${CMAKE_SOURCE_DIR}/packaging/copyright ${CMAKE_SOURCE_DIR}/README.md
        DESTINATION share/doc/pinprint)
install(FILES ${CMAKE_SOURCE_DIR}/profiles/README.md DESTINATION share/doc/pinprint/profiles)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/examples/ DESTINATION share/doc/pinprint/examples)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/bash-completion/pinprint
        DESTINATION share/bash-completion/completions)
