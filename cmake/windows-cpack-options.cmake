# Read by cpack for each generator of the Windows packages (CPACK_PROJECT_CONFIG_FILE): what the
# setup and the zip hold, and their names. Each is one tree, no component choice: the build is
# installed once for each component it takes, into the same place.
list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 build)
list(GET CPACK_INSTALL_CMAKE_PROJECTS 1 project)
if(CPACK_GENERATOR STREQUAL "NSIS")
    set(components program setup)
    set(CPACK_PACKAGE_FILE_NAME "pelox-${CPACK_PACKAGE_VERSION}-win64-setup")
elseif(CPACK_GENERATOR STREQUAL "ZIP")
    set(components program portable)
    set(CPACK_PACKAGE_FILE_NAME "pelox-${CPACK_PACKAGE_VERSION}-win64")
endif()
set(CPACK_MONOLITHIC_INSTALL ON)
set(CPACK_INSTALL_CMAKE_PROJECTS "")
foreach(component ${components})
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${build} ${project} ${component} /)
endforeach()
