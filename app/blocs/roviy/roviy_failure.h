#pragma once

#include <exception>

// Says in the debug log why a read of the narrator database failed, as both narrator machines
// report it: "Database error: " and the exception's message ("unknown error" for one that is not
// a std::exception).
void logRoviyFailure(std::exception_ptr failure);
