// Stands in for the system's dwmapi.dll: records each window attribute the host sets.
#include "stand_in_log.h"

#include <string>

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    std::string line = "dwm-attribute " + std::to_string(attribute);
    if (value && size == sizeof(DWORD))
        line += " " + std::to_string(*static_cast<const DWORD *>(value));
    else
        line += " size " + std::to_string(size);
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    line += " window " + StandInUtf8(title);
    StandInLog(line);
    return S_OK;
}
