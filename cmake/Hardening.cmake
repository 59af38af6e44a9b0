# Debian's hardening, as `DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags` gives it, on
# every target through pelox_options: a position-independent program, the strong stack
# protector, the checked string functions of _FORTIFY_SOURCE=2, read-only relocations bound at
# once, stack clash protection and control-flow protection. The release build turns it on.
# Included before the targets are made, so that they are all position independent.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    message(FATAL_ERROR "PELOX_HARDEN needs GCC or Clang")
endif()
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX) # executables are then linked with -pie

# Each where the compiler takes it for this target: -fcf-protection is x86's, branch protection
# its counterpart on 64-bit ARM.
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection
             -mbranch-protection=standard -Wformat -Werror=format-security)
    string(MAKE_C_IDENTIFIER "PELOX_CXX_HAS${flag}" takes)
    check_cxx_compiler_flag(${flag} ${takes})
    if(${takes})
        target_compile_options(pelox_options INTERFACE ${flag})
    endif()
endforeach()

# ELF alone has relocations to make read-only; MinGW's checked functions need a libssp that
# it does not link, so Windows goes without both.
if(NOT WIN32)
    # the checks need the optimiser, which every build but Debug runs
    target_compile_definitions(pelox_options INTERFACE $<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
    target_link_options(pelox_options INTERFACE LINKER:-z,relro LINKER:-z,now)
endif()
