# The reader's dependencies in the Windows build, as scripts/build-windows-deps cross-built them
# into DUSAR_WINDOWS_DEPS, under the same target names the Linux build uses.
list(PREPEND CMAKE_FIND_ROOT_PATH ${DUSAR_WINDOWS_DEPS})
list(PREPEND CMAKE_PREFIX_PATH ${DUSAR_WINDOWS_DEPS})
# moc, rcc and uic are the machine's own (qt6-base-dev-tools).
set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

find_package(Qt6 6.4 REQUIRED COMPONENTS Core Gui Widgets Network)
set(SQLite3_INCLUDE_DIR ${DUSAR_WINDOWS_DEPS}/include)
set(SQLite3_LIBRARY ${DUSAR_WINDOWS_DEPS}/lib/libsqlite3.dll.a)
find_package(SQLite3 REQUIRED)
find_package(SQLiteCpp REQUIRED)
find_package(Qt6Keychain REQUIRED)
set(ZLIB_INCLUDE_DIR ${DUSAR_WINDOWS_DEPS}/include)
set(ZLIB_LIBRARY ${DUSAR_WINDOWS_DEPS}/lib/libzlibstatic.a)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

# QCoro's tasks and signal awaiting are header-only: Debian's installed headers serve.
add_library(QCoro6::Core INTERFACE IMPORTED)
target_include_directories(QCoro6::Core INTERFACE /usr/include/qcoro6 /usr/include/qcoro6/qcoro)
target_link_libraries(QCoro6::Core INTERFACE Qt6::Core)
add_library(QCoro6::Coro ALIAS QCoro6::Core)
add_library(QCoro6::Network ALIAS QCoro6::Core)

add_library(PkgConfig::DUSAR_RLOTTIE SHARED IMPORTED)
set_target_properties(PkgConfig::DUSAR_RLOTTIE PROPERTIES
    IMPORTED_LOCATION ${DUSAR_WINDOWS_DEPS}/bin/librlottie.dll
    IMPORTED_IMPLIB ${DUSAR_WINDOWS_DEPS}/lib/librlottie.dll.a
    INTERFACE_INCLUDE_DIRECTORIES ${DUSAR_WINDOWS_DEPS}/include)

# The DLLs and plugins the program needs beside it, from the dependencies' prefix.
set(DUSAR_WINDOWS_RUNTIME_DLLS
    Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll
    libsqlite3.dll librlottie.dll)
set(DUSAR_WINDOWS_QT_PLUGINS
    platforms/qwindows.dll styles/qwindowsvistastyle.dll tls/qschannelbackend.dll
    tls/qcertonlybackend.dll imageformats/qjpeg.dll imageformats/qico.dll
    networkinformation/qnetworklistmanager.dll)
