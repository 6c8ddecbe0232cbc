/*
 * Gives the process a console for its output and turns its UTF-16 command line into UTF-8 strings.
 * The C streams are redirected first, and the C++ and engine streams are resynchronised
 * afterwards.
 */
#include "utils.h"

#include "engine/embedder.h"

#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace {

// Points stream at the new console, or at the console's descriptor when reopening fails.
void RedirectToConsole(FILE *stream) {
    if (std::freopen("CONOUT$", "w", stream) == nullptr)
        _dup2(_fileno(stdout), _fileno(stream));
}

} // namespace

void CreateAndAttachConsole() {
    // Fails when the process already has a console; the streams then stay as they are.
    if (!::AllocConsole())
        return;
    RedirectToConsole(stdout);
    RedirectToConsole(stderr);
    std::ios::sync_with_stdio();
    dusar::embedder::resyncOutputStreams();
}

std::vector<std::string> GetCommandLineArguments() {
    int argc = 0;
    // The array and its strings share one block, so a single LocalFree releases them.
    wchar_t **argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (!argv)
        return {};
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.push_back(Utf8FromUtf16(argv[i]));
    ::LocalFree(argv);
    return arguments;
}

std::string Utf8FromUtf16(const wchar_t *utf16) {
    if (!utf16 || !*utf16)
        return {};
    // With -1 as input length the count includes the terminating zero: "abc" gives 4. A failure
    // gives 0.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, utf16, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, utf16, -1, utf8.data(), length, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(length) - 1); // without the terminating zero
    return utf8;
}
