# What the Windows program needs beside it in bin/, from the dependencies' prefix: their DLLs
# and Qt's plugins (the windows platform, the Vista style, the TLS backends, the image formats
# the covers come in, network reachability). data/ gets the application library, the assets
# and icudtl.dat from their own rules.
file(GLOB dusar_windows_dlls ${DUSAR_WINDOWS_DEPS}/bin/*.dll)
# Qt's plugins are linked against the compiler's C++ runtime DLLs (the programs and libraries
# carry theirs): those of Debian's MinGW-w64 packages go beside them.
foreach(runtime libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${runtime}
                    OUTPUT_VARIABLE runtime_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${runtime_path}")
        message(FATAL_ERROR "MinGW-w64 has no ${runtime}")
    endif()
    get_filename_component(runtime_path ${runtime_path} REALPATH)
    list(APPEND dusar_windows_dlls ${runtime_path})
endforeach()
set(dusar_windows_plugin_folders platforms styles tls imageformats networkinformation)
set(copy_plugins)
foreach(folder IN LISTS dusar_windows_plugin_folders)
    if(IS_DIRECTORY ${DUSAR_WINDOWS_DEPS}/plugins/${folder})
        list(APPEND copy_plugins COMMAND ${CMAKE_COMMAND} -E copy_directory
             ${DUSAR_WINDOWS_DEPS}/plugins/${folder} ${DUSAR_BIN_DIR}/${folder})
    endif()
endforeach()
add_custom_target(dusar_windows_runtime ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory ${DUSAR_BIN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${dusar_windows_dlls} ${DUSAR_BIN_DIR}
    ${copy_plugins}
    COMMENT "Copying the Qt and library DLLs beside the program")

# The project layout names an ICU data file. Qt carries its own Unicode tables and uses the
# system's for the rest, so the engine reads nothing from it; it records which tables those are.
file(WRITE ${DUSAR_DATA_DIR}/icudtl.dat
    "Unicode data of the engine: built into Qt ${Qt6_VERSION} (no separate ICU data).\n")

# The installation's layout, for the portable zip and the installer (scripts/build-windows):
#   <folder>/windows_dusarkalvora.exe, dusar_engine.dll, the DLLs and plugin folders, data/...
install(DIRECTORY ${DUSAR_BIN_DIR}/ DESTINATION .
    PATTERN "*.log" EXCLUDE)
