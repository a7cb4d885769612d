# The program's help book: the pages in res/help packed into one zip archive with the extension
# .htb, which wxHtmlHelpController opens directly. The book lies beside the executable and bears
# its name (tarnquil -> tarnquil.htb), so the program finds it from its own path. The pages may
# name the version as @PROJECT_VERSION@ (and its parts); the packed copies carry the project's.
#
# Usage, after add_executable(<target> ...):
#   include(${PROJECT_SOURCE_DIR}/res/HelpBook.cmake)
#   tarnquil_help_book(<target>)
# The book's path is then the BOOK_FILE property of the target <target>_help_book (a generator
# expression), for installing it beside the executable.

include_guard(GLOBAL)

# Captured at include time: inside the function CMAKE_CURRENT_LIST_DIR names the caller's file.
set(TARNQUIL_HELP_DIR "${CMAKE_CURRENT_LIST_DIR}/help")
# Every file of the book, listed explicitly so that a change to any of them rebuilds it.
set(TARNQUIL_HELP_FILES
    tarnquil.hhp
    tarnquil.hhc
    tarnquil.hhk
    convert.html
    input.html
    formats.html
    trouble.html
    about.html)

# Builds <target's output directory>/<target's file base name>.htb after <target> is built, again
# whenever a page changes.
function(tarnquil_help_book target)
    if(NOT TARGET ${target})
        message(FATAL_ERROR "tarnquil_help_book: ${target} is not a target")
    endif()

    # The pages with the version filled in, made again whenever a page changes.
    set(pagesDir "${CMAKE_CURRENT_BINARY_DIR}/${target}.helppages")
    set(sources "")
    set(pages "")
    foreach(file IN LISTS TARNQUIL_HELP_FILES)
        list(APPEND sources "${TARNQUIL_HELP_DIR}/${file}")
        configure_file("${TARNQUIL_HELP_DIR}/${file}" "${pagesDir}/${file}" @ONLY)
        list(APPEND pages "${pagesDir}/${file}")
    endforeach()

    # The archive is built once in a folder of its own (the executable's folder may be this very
    # binary folder) and copied into place; the copy needs the target's folder, which only a
    # generator expression knows, and those may not name a custom command's output.
    set(stageDir "${CMAKE_CURRENT_BINARY_DIR}/${target}.helpbook")
    set(staged "${stageDir}/book.htb")
    add_custom_command(
        OUTPUT "${staged}"
        COMMAND "${CMAKE_COMMAND}" -E make_directory "${stageDir}"
        # Removed first so that no stale archive survives a failed packing.
        COMMAND "${CMAKE_COMMAND}" -E rm -f "${staged}"
        # Run inside the help folder with bare names so the archive's entries are flat, as the
        # relative links between the pages expect.
        COMMAND "${CMAKE_COMMAND}" -E tar cf "${staged}" --format=zip ${TARNQUIL_HELP_FILES}
        WORKING_DIRECTORY "${pagesDir}"
        DEPENDS ${pages}
        COMMENT "Packing the help book of ${target}"
        VERBATIM)

    set(book "$<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_BASE_NAME:${target}>.htb")
    add_custom_target(${target}_help_book ALL
        COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${staged}" "${book}"
        DEPENDS "${staged}"
        SOURCES ${sources}
        VERBATIM)
    # The book goes into the executable's folder, so it follows the executable's build.
    add_dependencies(${target}_help_book ${target})
    set_property(TARGET ${target}_help_book PROPERTY BOOK_FILE "${book}")
endfunction()
