# Compile options shared by every target of the project.
add_library(dusar_options INTERFACE)
target_compile_features(dusar_options INTERFACE cxx_std_20)
target_compile_options(dusar_options INTERFACE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
target_compile_definitions(dusar_options INTERFACE QT_NO_KEYWORDS)
if(DUSAR_WERROR)
    target_compile_options(dusar_options INTERFACE -Werror)
endif()
if(DUSAR_SANITIZE)
    target_compile_options(dusar_options INTERFACE
        -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(dusar_options INTERFACE -fsanitize=address,undefined)
endif()
# QCoro's coroutines need this with GCC 12.
target_compile_options(dusar_options INTERFACE -fcoroutines)
