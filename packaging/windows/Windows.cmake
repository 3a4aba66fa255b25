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
# Tests on Qt's offscreen platform read fonts from one folder of files (QT_QPA_FONTDIR), not
# from Windows: the faces a Windows machine offers, as near as free fonts come: wine's Tahoma,
# and Liberation Sans and Serif, which have the widths of Arial and Times New Roman.
set(NESTRY_TEST_FONTS ${CMAKE_BINARY_DIR}/test-fonts)
file(GLOB nestry_fonts /usr/share/wine/fonts/tahoma*.ttf
     /usr/share/fonts/truetype/liberation/LiberationS*-*.ttf)
if(NOT nestry_fonts)
    message(WARNING "No fonts for the offscreen tests: install fonts-wine and fonts-liberation")
endif()
file(MAKE_DIRECTORY ${NESTRY_TEST_FONTS})
foreach(font ${nestry_fonts})
    get_filename_component(name ${font} NAME)
    if(NOT EXISTS ${NESTRY_TEST_FONTS}/${name})
        file(CREATE_LINK ${font} ${NESTRY_TEST_FONTS}/${name} SYMBOLIC)
    endif()
endforeach()
set(NESTRY_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(NESTRY_WINEPATH "Z:${NESTRY_QT_WINDOWS}/bin;Z:${nestry_gcc_runtime};Z:${nestry_thread_runtime}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)
