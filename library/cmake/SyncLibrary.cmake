# Copies the shipped library beside the program (cmake -P, run by the build): SOURCE_DIR/Template
# -> PROGRAM_DIR/Template and SOURCE_DIR/Resource -> PROGRAM_DIR/Resource, each a mirror.
# Changed files are copied, and files that are no longer in the source are removed, so a renamed
# or deleted file does not linger beside the program. Both folders are read-only data of the
# program: the user's library is a copy in the per-user data folder, which the program fills
# from Resource/.
cmake_minimum_required(VERSION 3.21)

foreach(var SOURCE_DIR PROGRAM_DIR)
    if(NOT DEFINED ${var} OR "${${var}}" STREQUAL "")
        message(FATAL_ERROR "SyncLibrary.cmake needs -D${var}=...")
    endif()
endforeach()

function(zekra_mirror_folder source target)
    file(GLOB_RECURSE shipped LIST_DIRECTORIES false RELATIVE "${source}" "${source}/*")
    foreach(file ${shipped})
        # ONLY_IF_DIFFERENT leaves an unchanged file (and its time stamp) alone. The copy runs in
        # this process: a child process per file made the copy of a few hundred files take
        # minutes on a busy machine.
        get_filename_component(folder "${target}/${file}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(COPY_FILE "${source}/${file}" "${target}/${file}" RESULT failed ONLY_IF_DIFFERENT)
        if(failed)
            message(FATAL_ERROR "can't copy ${source}/${file} to ${target}: ${failed}")
        endif()
    endforeach()

    if(IS_DIRECTORY "${target}")
        file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${target}" "${target}/*")
        foreach(file ${present})
            list(FIND shipped "${file}" at)
            if(at EQUAL -1)
                file(REMOVE "${target}/${file}")
            endif()
        endforeach()
        # Folders left empty go as well, deepest first.
        file(GLOB_RECURSE entries LIST_DIRECTORIES true "${target}/*")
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
endfunction()

zekra_mirror_folder("${SOURCE_DIR}/Template" "${PROGRAM_DIR}/Template")
zekra_mirror_folder("${SOURCE_DIR}/Resource" "${PROGRAM_DIR}/Resource")
