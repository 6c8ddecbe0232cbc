/*
 * Draws the cover as raw RGB rows in memory, compresses them with zlib in one call and wraps the
 * result in the chunks of a PNG file. The pixels depend on the id and the size alone, so repeated
 * calls draw the same picture. Nothing is shared between calls.
 */
#include "cover_image.h"

#include <zlib.h>

#include <array>
#include <stdexcept>

namespace {
void put32(std::string &out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out += static_cast<char>((value >> shift) & 0xff);
}

// The length counts the data alone, while the checksum covers the four type letters as well, so
// both are joined before crc32 runs.
void chunk(std::string &out, const char *type, const std::string &data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef *>(typed.data()), typed.size())));
}
} // namespace

std::string CoverImage::png(std::int64_t id, int width, int height) {
    // Three of the edition's colours: green, blue, brown.
    static constexpr std::array<std::array<unsigned char, 3>, 3> kColours{{
        {0x00, 0x4e, 0x2e},
        {0x15, 0x46, 0x67},
        {0x8f, 0x4c, 0x35},
    }};
    // The remainder of a negative id is negative, so 3 is added before the second modulo: -1 gives
    // 2, and 236 also gives 2, the brown.
    const auto &base = kColours[static_cast<std::size_t>(id % 3 + 3) % 3];

    std::string raw;
    raw.reserve(static_cast<std::size_t>(height) * (1 + 3 * static_cast<std::size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw += '\0'; // no filter
        // With a height of 320 the band covers rows 107 to 145. It is tested before the border, so
        // it runs to both side edges.
        const bool band = y > height / 3 && y < height / 3 + height / 8;
        for (int x = 0; x < width; ++x) {
            const bool border = x < 8 || y < 8 || x >= width - 8 || y >= height - 8;
            for (unsigned char channel : base) {
                int value = channel;
                if (band)
                    value = 0xff - (0xff - value) / 4;
                else if (border)
                    value = 0xff * 3 / 4;
                raw += static_cast<char>(value);
            }
        }
    }
    // packedSize goes in as the room available and comes back as the bytes used, hence the resize
    // after compressing.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(raw.data()), raw.size(), 6) != Z_OK)
        throw std::runtime_error("cannot compress the cover");
    packed.resize(packedSize);

    std::string header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace

    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", {});
    return out;
}
