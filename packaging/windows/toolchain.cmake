# Cross build for Windows x86-64 with mingw-w64 (posix threads), against Qt's base module built
# for Windows (qt6-windows.tar.xz) and Debian's own Qt host tools (moc, rcc, uic). The archive is
# unpacked into the build folder the first time; NESTRY_QT6_WINDOWS names it where it is not
# ../shared/qt6-windows/qt6-windows.tar.xz beside the source tree.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# try_compile runs this file again in folders of its own: everything below is for the build.
get_property(nestry_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(nestry_in_try_compile)
    set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
    return()
endif()

if(DEFINED ENV{NESTRY_QT6_WINDOWS})
    set(nestry_qt_archive "$ENV{NESTRY_QT6_WINDOWS}")
else()
    get_filename_component(nestry_qt_archive
        "${CMAKE_CURRENT_LIST_DIR}/../../../shared/qt6-windows/qt6-windows.tar.xz" ABSOLUTE)
endif()
set(NESTRY_QT_WINDOWS_ARCHIVE "${nestry_qt_archive}" CACHE INTERNAL "Qt for Windows, packed")
set(NESTRY_QT_WINDOWS "${CMAKE_BINARY_DIR}/qt6-windows" CACHE INTERNAL "Qt for Windows")
if(NOT EXISTS "${nestry_qt_archive}")
    message(FATAL_ERROR "Qt for Windows not found at ${nestry_qt_archive}: set NESTRY_QT6_WINDOWS "
                        "to the path of qt6-windows.tar.xz")
endif()
file(SHA256 "${nestry_qt_archive}" nestry_qt_sum)
set(nestry_qt_stamp "${NESTRY_QT_WINDOWS}/.unpacked-from")
if(EXISTS "${nestry_qt_stamp}")
    file(READ "${nestry_qt_stamp}" nestry_qt_unpacked)
endif()
if(NOT nestry_qt_unpacked STREQUAL nestry_qt_sum)
    message(STATUS "Unpacking ${nestry_qt_archive}")
    file(REMOVE_RECURSE "${NESTRY_QT_WINDOWS}")
    file(ARCHIVE_EXTRACT INPUT "${nestry_qt_archive}" DESTINATION "${CMAKE_BINARY_DIR}")
    if(NOT EXISTS "${NESTRY_QT_WINDOWS}/lib/cmake/Qt6/Qt6Config.cmake")
        message(FATAL_ERROR "${nestry_qt_archive} holds no qt6-windows/lib/cmake/Qt6")
    endif()
    file(WRITE "${nestry_qt_stamp}" "${nestry_qt_sum}")
endif()

# Header-only libraries come from a folder that holds only their headers: /usr/include itself
# holds Linux's C library headers, which must not shadow mingw-w64's.
set(nestry_headers "${CMAKE_BINARY_DIR}/header-only")
file(MAKE_DIRECTORY "${nestry_headers}")
if(NOT EXISTS "${nestry_headers}/boost")
    file(CREATE_LINK /usr/include/boost "${nestry_headers}/boost" SYMBOLIC)
endif()
set(Boost_INCLUDE_DIR "${nestry_headers}" CACHE PATH "Boost's headers alone")
# The tests' JSON parser, nlohmann's, is header-only too. Debian's package file for CMake would
# put /usr/include on the path; this one names the folder above.
if(NOT EXISTS "${nestry_headers}/nlohmann")
    file(CREATE_LINK /usr/include/nlohmann "${nestry_headers}/nlohmann" SYMBOLIC)
endif()
file(WRITE "${nestry_headers}/cmake/nlohmann_jsonConfig.cmake" "\
if(NOT TARGET nlohmann_json::nlohmann_json)
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES \"${nestry_headers}\")
endif()
")
file(COPY /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake
     DESTINATION "${nestry_headers}/cmake")
set(nlohmann_json_DIR "${nestry_headers}/cmake" CACHE PATH "nlohmann's JSON headers alone")

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 "${NESTRY_QT_WINDOWS}" "${nestry_headers}")
set(CMAKE_PREFIX_PATH "${NESTRY_QT_WINDOWS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(QT_HOST_PATH /usr CACHE PATH "Debian's Qt host tools")
set(Qt6HostInfo_DIR /usr/lib/x86_64-linux-gnu/cmake/Qt6HostInfo CACHE PATH "")

# Programs run at build and test time (the icon painter, the tests) run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_BINARY_DIR}/wine-run")
