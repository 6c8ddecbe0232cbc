/*
 * Exports the engine's symbols when building it; its Windows users import them.
 */
#pragma once

#if defined(_WIN32)
#if defined(DUSAR_ENGINE_BUILD)
#define DUSAR_ENGINE_API __declspec(dllexport)
#else
#define DUSAR_ENGINE_API __declspec(dllimport)
#endif
#else
#define DUSAR_ENGINE_API __attribute__((visibility("default")))
#endif
