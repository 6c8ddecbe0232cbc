#pragma once

#include <cstdint>
#include <string>

// A generated cover picture for a volume without one of its own: a PNG of a coloured board
// with a lighter band, its colour derived from the volume id.
class CoverImage {
public:
    static std::string png(std::int64_t id, int width = 240, int height = 320);
};
