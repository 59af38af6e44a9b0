# The Windows setup (CPack's NSIS generator, the project's own NSIS.template.in) and the portable
# zip, which scripts/package-windows makes (cpack --preset windows). Both hold the "program"
# component; the setup adds "setup" (the examples in a folder of their own, the seed of a new home
# and the mark that says Pelox is installed), the zip "portable" (the models and the demo beside
# pelox.exe: the folder the zip is unpacked to is the home).

install(TARGETS pelox vaskit RUNTIME DESTINATION . COMPONENT program)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT program)

# the seed script names the shipped settings templates, DOSBox's first: the one a new home opens on
file(GLOB templates RELATIVE ${PROJECT_SOURCE_DIR}/examples ${PROJECT_SOURCE_DIR}/examples/*.pxc.in)
list(SORT templates)
list(REMOVE_ITEM templates DOSBox.pxc.in)
list(PREPEND templates DOSBox.pxc.in)
set(PELOX_SEED_TEMPLATES "")
foreach(template ${templates})
    string(APPEND PELOX_SEED_TEMPLATES " \"%examples%\\${template}\"")
endforeach()
string(STRIP "${PELOX_SEED_TEMPLATES}" PELOX_SEED_TEMPLATES)
configure_file(${PROJECT_SOURCE_DIR}/data/pelox-seed-home.cmd.in
               ${CMAKE_BINARY_DIR}/package/pelox-seed-home.cmd @ONLY NEWLINE_STYLE CRLF)
file(WRITE ${CMAKE_BINARY_DIR}/package/pelox-installed.txt
     "Laid here by the Pelox 95 setup: pelox.exe beside it is installed, and started in a folder "
     "that is no Pelox home it keeps its home in %APPDATA%\\Pelox.\r\n")
install(TARGETS pelox_seed_files RUNTIME DESTINATION . COMPONENT setup)
install(FILES ${CMAKE_BINARY_DIR}/package/pelox-seed-home.cmd
              ${CMAKE_BINARY_DIR}/package/pelox-installed.txt
        DESTINATION . COMPONENT setup)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT setup
        FILES_MATCHING PATTERN "*.mdl" PATTERN "*.pxc.in" PATTERN "demo/*")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION . COMPONENT portable
        FILES_MATCHING PATTERN "*.mdl" PATTERN "demo/*")

# Per user, without administrator rights: CMake's own template asks for them and writes under
# HKLM, so the project keeps its own (cmake/NSIS.template.in), found on the module path.
list(APPEND CMAKE_MODULE_PATH ${PROJECT_SOURCE_DIR}/cmake)
set(CPACK_NSIS_PACKAGE_NAME "Pelox 95")
set(CPACK_NSIS_DISPLAY_NAME "Pelox 95")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Pelox")
set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
# a Windows tree has no prefix of Linux's
set(CPACK_PACKAGING_INSTALL_PREFIX "")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# the licence page shows the project's LICENSE, never CMake's own that CPack would take
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_NSIS_MUI_ICON ${CMAKE_BINARY_DIR}/src/app/pelox.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_BINARY_DIR}/src/app/pelox.ico)
# which components and which file name each generator takes
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/windows-cpack-options.cmake)
