# The build for Windows, taken in before anything else is built: GoogleTest from its sources,
# and wine for every Windows program the build and the tests run (CMAKE_CROSSCOMPILING_EMULATOR,
# set by toolchain.cmake).
set(NESTRY_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, built for Windows")
set(INSTALL_GTEST OFF CACHE BOOL "")
set(BUILD_GMOCK OFF CACHE BOOL "")
# Listing a test program's cases means running it: under wine, when ctest starts rather than
# after every link.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)

# Where the compiler's runtime DLLs lie (libstdc++-6, libgcc_s_seh-1, libwinpthread-1).
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                OUTPUT_VARIABLE nestry_libstdcxx OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                OUTPUT_VARIABLE nestry_winpthread OUTPUT_STRIP_TRAILING_WHITESPACE)
set(NESTRY_RUNTIME_DLLS)
foreach(dll ${nestry_libstdcxx} ${nestry_winpthread})
    if(NOT IS_ABSOLUTE "${dll}" OR NOT EXISTS "${dll}")
        message(FATAL_ERROR "The compiler's runtime DLLs were not found (${dll})")
    endif()
endforeach()
get_filename_component(nestry_gcc_runtime "${nestry_libstdcxx}" DIRECTORY)
get_filename_component(nestry_thread_runtime "${nestry_winpthread}" DIRECTORY)
set(NESTRY_RUNTIME_DLLS ${nestry_gcc_runtime}/libstdc++-6.dll
    ${nestry_gcc_runtime}/libgcc_s_seh-1.dll ${nestry_winpthread})

# wine's own settings live in the build folder, made once (the first start takes a while); the
# programs find Qt's and the compiler's DLLs through WINEPATH and Qt's plugins through
# QT_PLUGIN_PATH, as they find them beside themselves once installed.
find_program(NESTRY_WINE wine REQUIRED)
set(NESTRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(NESTRY_WINEPATH "Z:${NESTRY_QT_WINDOWS}/bin;Z:${nestry_gcc_runtime};Z:${nestry_thread_runtime}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
