#pragma once

#include <string>
#include <vector>

// Opens a new console and sends standard output and standard error to it.
void CreateAndAttachConsole();

// The process's command-line arguments without the program name, UTF-8 encoded.
std::vector<std::string> GetCommandLineArguments();

// utf16 as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromUtf16(const wchar_t *utf16);
