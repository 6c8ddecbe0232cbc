#pragma once

#include <cstddef>
#include <cstdint>

// The box reader's fuzz entry (libFuzzer's signature). Input: one mode byte, then the bytes of a
// box file. Mode bit 0 set: every frame's checksum is made right before reading, so that inputs
// reach the key and value decoders instead of stopping at the checksum. Aborts when an
// invariant of the reader does not hold. A whole frame (right length and checksum) that cannot
// be decoded makes the reading fail with HiveError; that is an outcome, not a fault.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

// What the inputs run so far reached, so that a driver can tell its inputs go deep enough.
struct FuzzBoxStats {
    long long inputs = 0;
    long long damaged = 0;    // inputs with a frame that was not accepted
    long long unreadable = 0; // inputs with a whole frame whose key or value cannot be decoded
    long long whole = 0;      // inputs read to their end
    long long frames = 0;     // accepted frames, all inputs together
    long long records = 0;    // live record values (HiveHadith) seen
    long long rewrites = 0;   // inputs whose live entries were written and read back
};
FuzzBoxStats fuzzBoxStats();
