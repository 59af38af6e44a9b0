# The Debian package, made by scripts/package (cpack --preset deb): its control fields, and the
# copyright file and changelog that Debian's policy asks of every package.
set(PELOX_PACKAGE_MAINTAINER "Pelox 95 developers <pelox95@users.noreply.github.com>"
    CACHE STRING "The Maintainer field of the Debian package")

# The text of the arguments after width, wrapped at width: its lines in out (a list).
function(pelox_wrap out width)
    string(JOIN "" text ${ARGN})
    string(REGEX MATCHALL "[^ ]+" words "${text}")
    set(lines "")
    set(line "")
    foreach(word ${words})
        string(LENGTH "${line} ${word}" length)
        if(line STREQUAL "")
            set(line "${word}")
        elseif(length GREATER width)
            list(APPEND lines "${line}")
            set(line "${word}")
        else()
            set(line "${line} ${word}")
        endif()
    endforeach()
    list(APPEND lines "${line}")
    set(${out} "${lines}" PARENT_SCOPE)
endfunction()

set(CPACK_PACKAGE_NAME pelox)
set(CPACK_PACKAGE_VENDOR "Pelox 95")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small desktop front end for emulators")
pelox_wrap(what 72
    "Pelox 95 is one window: pick an emulator, browse drives and folders to a ROM file or a ROM "
    "folder, tick the emulator's command-line options, pick values from their lists, and press "
    "GO. Its launcher, vaskit, then runs the emulator.")
pelox_wrap(models 72
    "Each emulator is described by a small text file. Models for ${PELOX_EXAMPLE_EMULATORS} come "
    "with it, each naming the Debian package of its emulator, and a tiny DOS program to try GO "
    "with in DOSBox.")
# the lines of the control file's long description, as they stand
list(JOIN what "\n" what)
list(JOIN models "\n" models)
set(CPACK_PACKAGE_DESCRIPTION "${what}\n.\n${models}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# where Debian keeps its emulators
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${PELOX_PACKAGE_MAINTAINER})
# computed from the programs by dpkg-shlibdeps (dpkg-dev, file)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The seeded home opens on the DOSBox demo; the other emulators are the user's choice.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS dosbox)
set(suggested ${PELOX_EXAMPLE_PACKAGES})
list(REMOVE_ITEM suggested dosbox)
list(JOIN suggested ", " CPACK_DEBIAN_PACKAGE_SUGGESTS)
unset(suggested)

# The changelog, kept by hand in Debian's format, and the copyright file: what Debian's policy
# asks of every package, in the package alone.
if(NOT WIN32)
    file(STRINGS ${PROJECT_SOURCE_DIR}/data/changelog latest LIMIT_COUNT 1)
    if(NOT latest MATCHES "^pelox \\(${PROJECT_VERSION}\\) ")
        message(FATAL_ERROR "data/changelog begins with \"${latest}\": its latest entry must be "
                            "pelox (${PROJECT_VERSION})")
    endif()
    set(PELOX_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/pelox)
    set(changelog ${CMAKE_BINARY_DIR}/debian/changelog.gz)
    add_custom_command(OUTPUT ${changelog}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/debian
        COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/data/changelog > ${changelog}
        DEPENDS ${PROJECT_SOURCE_DIR}/data/changelog
        COMMENT "Compressing the changelog")
    add_custom_target(pelox_changelog ALL DEPENDS ${changelog})
    install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/data/copyright DESTINATION ${PELOX_DOC_DIR})
endif()
