# Compiler settings shared by every target: warnings, ccache and the sanitizer build.

find_program(ZEKRA_CCACHE ccache)
if(ZEKRA_CCACHE)
    # CCACHE_BASEDIR and CCACHE_NOHASHDIR let a fresh clone in another folder hit the cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
        ${ZEKRA_CCACHE})
endif()

# gold links the many test executables and the core with its debug information in a third of
# the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=gold ZEKRA_HAVE_GOLD)
if(ZEKRA_HAVE_GOLD)
    add_link_options(-fuse-ld=gold)
endif()

function(zekra_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_compile_definitions(${target} PRIVATE
        QT_NO_FOREACH QT_DEPRECATED_WARNINGS QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
endfunction()

if(ZEKRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()
