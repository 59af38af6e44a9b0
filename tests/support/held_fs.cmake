# held_fs, the file system that stands for a share that stops answering (support/held_fs.cpp),
# for the tests and the bench: Linux with Debian's libfuse3-dev. HELD_FS_FOUND says whether it is
# built; without it the tests of such a share say so and skip.
if(TARGET held_fs OR WIN32)
    return()
endif()
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
    pkg_check_modules(FUSE3 QUIET IMPORTED_TARGET fuse3)
endif()
if(FUSE3_FOUND)
    add_executable(held_fs ${CMAKE_CURRENT_LIST_DIR}/held_fs.cpp)
    target_link_libraries(held_fs PRIVATE pelox_options PkgConfig::FUSE3)
    set_target_properties(held_fs PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
else()
    message(STATUS "libfuse3 not found: the tests of a share that stops answering will skip")
endif()
