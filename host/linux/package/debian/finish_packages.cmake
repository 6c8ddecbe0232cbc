# CPack post-build script: brings the packages CPack 3.25 makes to what Debian expects, and
# rebuilds a package with dpkg-deb only where something had to change.
#
# The program package: CPack writes a postinst and a postrm that run ldconfig whenever a shared
# library lies in a folder one level below /usr/lib. ldconfig never looks into
# /usr/lib/dusarkalvora (the program finds its libraries through its run paths), so these
# scripts would only cost each install and removal. They are taken out when they hold nothing
# but that call; any other maintainer script is kept.
#
# The debug symbols package (-dbgsym .ddeb): CPack lists its files in md5sums under the
# absolute paths of its staging folder and makes the .debug files executable. md5sums is
# written again with the paths in the package, the files get mode 0644, and the package's
# documentation folder becomes a link to the program's (copyright and changelog), as Debian's
# own debug symbol packages have it; the package depends on exactly this version of the program.
find_program(DPKG_DEB dpkg-deb REQUIRED)
set(compression "${CPACK_DEBIAN_COMPRESSION_TYPE}")
if(NOT compression)
    set(compression gzip)
elseif(compression STREQUAL "lzma")
    set(compression xz)
endif()

function(rebuild tree package)
    execute_process(COMMAND "${DPKG_DEB}" --root-owner-group -Z${compression} --build "${tree}"
        "${package}" OUTPUT_QUIET RESULT_VARIABLE built)
    if(NOT built EQUAL 0)
        message(FATAL_ERROR "dpkg-deb --build ${package} failed")
    endif()
endfunction()

function(drop_ldconfig_scripts tree package)
    set(dropped FALSE)
    foreach(script postinst postrm)
        set(path "${tree}/DEBIAN/${script}")
        if(EXISTS "${path}")
            file(STRINGS "${path}" lines)
            list(FILTER lines EXCLUDE REGEX
                "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[ \t]*ldconfig|fi|[ \t]*)$")
            if(lines STREQUAL "")
                file(REMOVE "${path}")
                set(dropped TRUE)
            endif()
        endif()
    endforeach()
    if(dropped)
        rebuild("${tree}" "${package}")
        message(STATUS "${package}: the postinst and postrm that only ran ldconfig are left out")
    endif()
endfunction()

function(mend_debug_symbols tree package)
    file(STRINGS "${tree}/DEBIAN/control" program REGEX "^Depends: ")
    string(REGEX REPLACE "^Depends: ([^ ]+) .*" "\\1" program "${program}")
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
        if(file MATCHES "\\.debug$")
            file(CHMOD "${tree}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        endif()
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK "${program}" "${tree}/usr/share/doc/${program}-dbgsym" SYMBOLIC)
    rebuild("${tree}" "${package}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
    get_filename_component(name "${package}" NAME)
    set(tree "${CPACK_TOPLEVEL_DIRECTORY}/${name}.tree")
    file(REMOVE_RECURSE "${tree}")
    execute_process(COMMAND "${DPKG_DEB}" --raw-extract "${package}" "${tree}"
        RESULT_VARIABLE extracted)
    if(NOT extracted EQUAL 0)
        message(FATAL_ERROR "dpkg-deb --raw-extract ${package} failed")
    endif()
    if(name MATCHES "\\.ddeb$")
        mend_debug_symbols("${tree}" "${package}")
    else()
        drop_ldconfig_scripts("${tree}" "${package}")
    endif()
    file(REMOVE_RECURSE "${tree}")
endforeach()
