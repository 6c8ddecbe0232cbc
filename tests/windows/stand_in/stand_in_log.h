#pragma once

#include <windows.h>

#include <string>

// Appends one line to "stand-in.log" beside the module that holds this code. Every line starts
// with the process id, so the lines of two processes can be told apart.
void StandInLog(const std::string &line);

// text as UTF-8.
std::string StandInUtf8(const wchar_t *text);
