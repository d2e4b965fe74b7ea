# Cross build for 64-bit Windows with Debian's MinGW-w64 (package mingw-w64, the posix
# thread model, so std::thread and std::mutex work):
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
# The libraries are looked for in TIRNA_WINDOWS_PREFIX (a cache variable, else the
# environment variable of that name), where scripts/build-windows.sh builds them from
# Debian's source packages, then in the toolchain's own sysroot. Programs are looked for
# there too, never on the build machine: a Windows build finds no Xvfb, Tiled or help2man,
# so the tests and steps that need them are left out. A program built here runs under
# CMAKE_CROSSCOMPILING_EMULATOR (wine, when installed) where the build must run one.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TIRNA_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TIRNA_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TIRNA_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TIRNA_MINGW_TRIPLE}-windres)

if(NOT TIRNA_WINDOWS_PREFIX AND DEFINED ENV{TIRNA_WINDOWS_PREFIX})
  set(TIRNA_WINDOWS_PREFIX "$ENV{TIRNA_WINDOWS_PREFIX}")
endif()
set(TIRNA_WINDOWS_PREFIX "${TIRNA_WINDOWS_PREFIX}" CACHE PATH "Where the Windows libraries are installed")
# Seen again by try_compile's inner projects, which read this file afresh.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TIRNA_WINDOWS_PREFIX)

set(CMAKE_FIND_ROOT_PATH ${TIRNA_WINDOWS_PREFIX} /usr/${TIRNA_MINGW_TRIPLE})
set(CMAKE_PREFIX_PATH ${TIRNA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compiler's own runtime goes into each program and DLL, so only the thread library
# (libwinpthread-1.dll) ships beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

find_program(TIRNA_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TIRNA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TIRNA_WINE})
endif()
# A test program is listed when CTest runs, not when it is built.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
