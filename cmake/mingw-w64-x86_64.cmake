# Cross-compiling the Windows host with MinGW-w64 (Debian: g++-mingw-w64-x86-64-posix).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DUSAR_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DUSAR_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DUSAR_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DUSAR_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DUSAR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs carry their C and C++ runtimes, so nothing but system DLLs must sit beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
