// The application library's entry routine, run by the engine once it has started.
#include "startup.h"

#if defined(_WIN32)
#define DUSAR_APP_EXPORT __declspec(dllexport)
#else
#define DUSAR_APP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" DUSAR_APP_EXPORT void dusar_app_main() {
    // Returns once start-up is under way; its later steps continue on the message loop.
    Startup::run();
}
