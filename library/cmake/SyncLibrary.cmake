# Copies the shipped library beside the program (cmake -P, run by the build):
#   SOURCE_DIR/Template -> PROGRAM_DIR/Template: a mirror. Changed files are copied, and files
#     that are no longer in the source are removed, so a renamed or deleted template does not
#     linger beside the program. Nothing the program writes belongs in this folder.
#   SOURCE_DIR/Resource -> PROGRAM_DIR/Resource: the user's data. A starter file is copied only
#     when the target has no file of that name, so what the user changed is kept.
cmake_minimum_required(VERSION 3.21)

foreach(var SOURCE_DIR PROGRAM_DIR)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "SyncLibrary.cmake needs -D${var}=...")
    endif()
endforeach()

set(template_source "${SOURCE_DIR}/Template")
set(template_target "${PROGRAM_DIR}/Template")
set(resource_source "${SOURCE_DIR}/Resource")
set(resource_target "${PROGRAM_DIR}/Resource")

file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE "${template_source}"
    "${template_source}/*")
foreach(file ${shipped})
    # copy_if_different leaves an unchanged file (and its time stamp) alone.
    execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different
        "${template_source}/${file}" "${template_target}/${file}"
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "can't copy ${template_source}/${file} to ${template_target}")
    endif()
endforeach()

if(IS_DIRECTORY "${template_target}")
    file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${template_target}"
        "${template_target}/*")
    foreach(file ${present})
        list(FIND shipped "${file}" at)
        if(at EQUAL -1)
            file(REMOVE "${template_target}/${file}")
        endif()
    endforeach()
    # Folders left empty go as well, deepest first.
    file(GLOB_RECURSE entries LIST_DIRECTORIES true "${template_target}/*")
    list(SORT entries ORDER DESCENDING)
    foreach(entry ${entries})
        if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
            file(GLOB children "${entry}/*" "${entry}/.*")
            if(NOT children)
                file(REMOVE_RECURSE "${entry}")
            endif()
        endif()
    endforeach()
endif()

file(MAKE_DIRECTORY "${resource_target}")
file(GLOB_RECURSE starter LIST_DIRECTORIES false RELATIVE "${resource_source}"
    "${resource_source}/*")
foreach(file ${starter})
    if(NOT EXISTS "${resource_target}/${file}")
        get_filename_component(folder "${resource_target}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${resource_source}/${file}" "${resource_target}/${file}")
    endif()
endforeach()
