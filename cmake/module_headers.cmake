# pelox_module_headers(TARGET FOLDER [PRIVATE]): TARGET publishes the headers of FOLDER alone.
# Each module gets an include root of its own in the build tree holding one link, named as the
# folder, to that folder; "module/x.h" then resolves for whoever links the module, and a
# module's header is out of reach for a target that does not link it. PRIVATE: for a program's
# own headers, which nothing links.
function(pelox_module_headers target folder)
    cmake_parse_arguments(ARG "PRIVATE" "" "" ${ARGN})
    get_filename_component(name ${folder} NAME)
    set(root ${PROJECT_BINARY_DIR}/include/${target})
    file(MAKE_DIRECTORY ${root})
    if(NOT EXISTS ${root}/${name})
        file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
    endif()
    if(ARG_PRIVATE)
        target_include_directories(${target} PRIVATE ${root})
    else()
        target_include_directories(${target} PUBLIC ${root})
    endif()
    pelox_in_picture(${target})
endfunction()

# pelox_in_picture(TARGET): TARGET is a box of the picture in docs/architecture.md, whose arrows
# the test ArchitecturePicture holds to what the targets link.
function(pelox_in_picture target)
    set_property(GLOBAL APPEND PROPERTY PELOX_MODULES ${target})
endfunction()

# Writes the boxes of the picture that this build makes ("box a") and what each links among
# the others ("a --> b"), a line each, as the test compares them with the picture. error is left out: every module links it.
function(pelox_write_module_links file)
    get_property(modules GLOBAL PROPERTY PELOX_MODULES)
    set(lines "")
    foreach(module ${modules})
        list(APPEND lines "box ${module}")
        get_target_property(links ${module} LINK_LIBRARIES)
        foreach(link ${links})
            if(NOT link STREQUAL "error" AND link IN_LIST modules)
                list(APPEND lines "${module} --> ${link}")
            endif()
        endforeach()
    endforeach()
    list(SORT lines)
    list(JOIN lines "\n" text)
    file(WRITE ${file} "${text}\n")
endfunction()
