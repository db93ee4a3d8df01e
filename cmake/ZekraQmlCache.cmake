# zekra_compiled_qml(NAME QRC...): compiles every QML and JavaScript file of the resource files
# QRC ahead of time with qmlcachegen into an object library NAME, while the resource files stay
# whole (directory imports list their folders, and code that reads a .qml file as text still
# finds it). The engine asks the table of compiled units before it compiles a qrc:/ file, so
# the files of these resources are never compiled when a program starts.
#
# The table registers itself when the object library's code is loaded into a shared library
# (a constructor function); a static library's program pulls it in by calling
# "int zekraCompiledQml_NAME()", which also registers it.
#
# Qt's own qtquick_compiler_add_resources does the compiling but drops the compiled files from
# the resources, which is why it is not used.
function(zekra_compiled_qml name)
    set(compiler ${_qt5Core_install_prefix}/lib/qt5/bin/qmlcachegen)
    if(NOT EXISTS ${compiler})
        message(FATAL_ERROR "qmlcachegen was not found at ${compiler}")
    endif()
    get_target_property(rcc ${Qt5Core_RCC_EXECUTABLE} IMPORTED_LOCATION)
    set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/${name})
    set(units)
    set(resources)
    foreach(resource ${ARGN})
        get_filename_component(resource ${resource} ABSOLUTE)
        list(APPEND resources ${resource})
        # A file added to the resource adds a unit: configure again when it changes.
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${resource})
        execute_process(COMMAND ${rcc} -list ${resource} OUTPUT_VARIABLE listed
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "rcc could not list ${resource}")
        endif()
        string(REGEX REPLACE "[\r\n]+" ";" listed "${listed}")
        foreach(file ${listed})
            if(NOT file MATCHES "\\.(qml|js|mjs)$")
                continue()
            endif()
            file(RELATIVE_PATH unit ${CMAKE_CURRENT_SOURCE_DIR} ${file})
            string(REGEX REPLACE "[/.]" "_" unit ${unit})
            set(unit ${out_dir}/${unit}.cpp)
            add_custom_command(OUTPUT ${unit}
                COMMAND ${compiler} --resource=${resource} ${file} -o ${unit}
                DEPENDS ${compiler} ${file} ${resource}
                COMMENT "Compiling ${file} ahead of time" VERBATIM)
            list(APPEND units ${unit})
        endforeach()
    endforeach()

    # qmlcachegen writes the table of units when its output is named qmlcache_loader.cpp.
    set(loader ${out_dir}/qmlcache_loader.cpp)
    add_custom_command(OUTPUT ${loader}
        COMMAND ${compiler} ${resources} -o ${loader}
        DEPENDS ${compiler} ${resources}
        COMMENT "Writing the table of QML units of ${name}" VERBATIM)
    set(registration ${out_dir}/${name}_registration.cpp)
    file(GENERATE OUTPUT ${registration} CONTENT
"// Generated: registers the table of QML units compiled ahead of time.
#include \"qmlcache_loader.cpp\"

#include <QtCore/qglobal.h>

int zekraCompiledQml_${name}()
{
    unitRegistry();
    return 1;
}

namespace {
void registerCompiledQml()
{
    zekraCompiledQml_${name}();
}
}
Q_CONSTRUCTOR_FUNCTION(registerCompiledQml)
")
    add_library(${name} OBJECT ${units} ${registration})
    set_source_files_properties(${registration} PROPERTIES OBJECT_DEPENDS ${loader})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF
        POSITION_INDEPENDENT_CODE ON UNITY_BUILD OFF)
    target_include_directories(${name} PRIVATE ${out_dir})
    target_link_libraries(${name} PRIVATE Qt5::Core Qt5::Qml)
    # The generated units reach Qt's private compiled-data header.
    target_include_directories(${name} PRIVATE ${Qt5Qml_PRIVATE_INCLUDE_DIRS})
endfunction()
