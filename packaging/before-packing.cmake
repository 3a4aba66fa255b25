# cpack runs this once it has installed the packages' files into its staging folders, before it
# splits off the debug information and packs them.

# Without SOURCE_DATE_EPOCH (scripts/package sets it from the last commit) the archives carry
# the release date, so that packing the same files twice gives the same bytes.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_NESTRY_RELEASE_EPOCH})
endif()

# The compilers' identification strings (.comment) serve no one in an installed program;
# Debian's own packaging strips them too.
file(GLOB_RECURSE files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS files)
    file(READ "${file}" magic LIMIT 4 HEX)
    if(magic STREQUAL "7f454c46")
        execute_process(COMMAND objcopy --remove-section=.comment "${file}"
                        COMMAND_ERROR_IS_FATAL ANY)
    endif()
endforeach()
