/*
 * Appends lines to a log beside this module and converts wide text to UTF-8 for them.
 */
#include "stand_in_log.h"

namespace {

std::wstring LogPath() {
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                             GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&StandInLog), &self);
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring folder(path);
    // Keeps the trailing separator for the file name.
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + L"stand-in.log";
}

} // namespace

void StandInLog(const std::string &line) {
    // Opened and closed for each line, with append access and shared writing, so several processes
    // can add to one file. If opening fails, the line is dropped silently.
    HANDLE file =
        ::CreateFileW(LogPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = std::to_string(::GetCurrentProcessId()) + " " + line + "\n";
    DWORD written = 0;
    ::WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    ::CloseHandle(file);
}

std::string StandInUtf8(const wchar_t *text) {
    // The length counts the terminating null: "abc" gives 4, an empty text 1 and a failure 0.
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), length, nullptr, nullptr);
    // Removes the terminator that the conversion wrote.
    utf8.resize(static_cast<size_t>(length) - 1);
    return utf8;
}
