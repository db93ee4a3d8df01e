# Compiler settings shared by every target: warnings, ccache and the sanitizer build.

find_program(ZEKRA_CCACHE ccache)
if(ZEKRA_CCACHE)
    # CCACHE_BASEDIR and CCACHE_NOHASHDIR let a fresh clone in another folder hit the cache.
    # CCACHE_DEPEND keys a compile by its sources and the headers the compiler reports reading,
    # so a miss costs one compiler run: otherwise ccache runs the preprocessor first on every
    # miss, which made a build with an empty cache (a fresh machine) about a sixth slower.
    set(CMAKE_CXX_COMPILER_LAUNCHER
        ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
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

# The default build keeps line tables only as its debug information: backtraces and profiles
# keep their functions, files and lines, and a cold build (a fresh machine, CI on two cores)
# compiles about a fifth faster than with full debug information. A build for stepping through
# variables in a debugger asks for CMAKE_BUILD_TYPE=Debug.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)

# A program or library records only the shared libraries it calls into: one linked for another
# library's sake (users of the core link Qt Multimedia for the camera item's frames) is not
# loaded by a program that never uses it.
add_link_options(-Wl,--as-needed)

function(zekra_target_defaults target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    target_compile_definitions(${target} PRIVATE
        QT_NO_FOREACH QT_DEPRECATED_WARNINGS QT_DISABLE_DEPRECATED_BEFORE=0x050F00)
endfunction()

if(ZEKRA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# zekra_unity_batches(TARGET SIZE [ROOT FOLDER] [SOURCE...]): compiles TARGET's sources in
# batches of at most SIZE (a unity build), sources whose file-local helpers share a name with
# another's in different batches (scripts/unity-clashes.py finds the clashes when CMake
# configures). The scan covers FOLDER (default: the target's folder). A SOURCE named (its path
# under FOLDER) whose clash the scan does not see is compiled on its own; so is every source
# the script puts on no line.
function(zekra_unity_batches target size)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "ROOT" "")
    set(root ${CMAKE_CURRENT_SOURCE_DIR})
    if(arg_ROOT)
        set(root ${arg_ROOT})
    endif()
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script ${PROJECT_SOURCE_DIR}/scripts/unity-clashes.py)
    execute_process(
        COMMAND ${Python3_EXECUTABLE} ${script} --root ${root}
            --groups ${size} ${arg_UNPARSED_ARGUMENTS}
        OUTPUT_VARIABLE batches RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "scripts/unity-clashes.py could not batch the sources of ${target}")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
    # Lines "NUMBER SOURCE".
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    string(REPLACE "\n" ";" batches "${batches}")
    foreach(line ${batches})
        if(line MATCHES "^([0-9]+) (.+)$")
            set_property(SOURCE ${root}/${CMAKE_MATCH_2}
                PROPERTY UNITY_GROUP batch${CMAKE_MATCH_1})
        endif()
    endforeach()
endfunction()
