#pragma once

#include <cstddef>
#include <cstdint>

// The sign-in reply reader's fuzz entry (libFuzzer's signature). Input: the bytes of a reply
// body. Aborts when an invariant of the reader does not hold: a reply is either refused with a
// type error or read into a record that survives writing and reading back unchanged, with its
// texts exactly as the reply held them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

struct FuzzLoginStats {
    long long inputs = 0;
    long long objects = 0; // inputs that parsed as a JSON object
    long long refused = 0; // objects refused with a type error
    long long read = 0;    // objects read into a LoginData
};
FuzzLoginStats fuzzLoginStats();
