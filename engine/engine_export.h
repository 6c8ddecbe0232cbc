#pragma once

#if defined(_WIN32)
#if defined(DUSAR_ENGINE_BUILD)
#define DUSAR_ENGINE_API __declspec(dllexport)
#else
#define DUSAR_ENGINE_API __declspec(dllimport)
#endif
// The platform folders and the asset loader are a static library linked into whoever uses
// them, not part of the engine's DLL.
#define DUSAR_PLATFORM_API
#else
#define DUSAR_ENGINE_API __attribute__((visibility("default")))
#define DUSAR_PLATFORM_API __attribute__((visibility("default")))
#endif
