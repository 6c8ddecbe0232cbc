#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz entry of the JSON readers of the catalogue and the version document (libFuzzer's
// signature). Input: one selector byte (even: the catalogue envelope MediaList, odd: the version
// document UpdaterModel and its version comparison), then JSON text. Every input must be read or
// refused with the readers' own failures; a read record must survive writing and reading again.
// Aborts otherwise.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

struct FuzzJsonStats {
    long long inputs = 0;
    long long parsed = 0;     // inputs whose text was valid JSON
    long long catalogues = 0; // catalogue envelopes read
    long long versions = 0;   // version documents read
    long long compared = 0;   // version comparisons that gave an answer
};
FuzzJsonStats fuzzJsonStats();
