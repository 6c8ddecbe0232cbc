// The entry routine of a stand-in application library: counts its calls in an environment
// variable the test reads.
#include <cstdlib>
#include <string>

extern "C" __attribute__((visibility("default"))) void dusar_app_main() {
    const char *previous = std::getenv("DUSAR_TEST_ENTRY_CALLS");
    const int calls = previous ? std::atoi(previous) : 0;
    setenv("DUSAR_TEST_ENTRY_CALLS", std::to_string(calls + 1).c_str(), 1);
}
