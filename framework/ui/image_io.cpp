// PNG decoding (stb_image) and writing (stb_image_write). The stb implementations are
// compiled here, once for the whole program, with internal linkage (STB_*_STATIC): other
// code decodes through decodeImageRgba and writes through writePng, and must not define
// STB_IMAGE_IMPLEMENTATION or STB_IMAGE_WRITE_IMPLEMENTATION again.

#include "framework/ui/image.h"

#include <cstring>

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wshadow"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace framework {

// Null, empty or oversized input gives an empty image, since stb takes the size as an int. The
// final 4 makes stb return four bytes per pixel whatever the file holds, and the copy below relies
// on that.
OwnedImage decodeImageRgba(const void* data, size_t size) {
    if (data == nullptr || size == 0 || size > size_t(0x7fffffff)) return {};
    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(static_cast<const stbi_uc*>(data), int(size), &w, &h, &channels, 4);
    if (pixels == nullptr) return {};
    OwnedImage image;
    // If allocating the image throws, the stb buffer is freed before the exception goes on, so it
    // is not leaked.
    try {
        image = OwnedImage(w, h);
    } catch (...) {
        stbi_image_free(pixels);
        throw;
    }
    // stb's output is packed rows of w x 4 bytes; for a 3 x 2 image that is 24 bytes in one block.
    std::memcpy(image.pixels(), pixels, size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    return image;
}

bool writePng(const char* path, ConstImageView image) {
    if (path == nullptr || image.isEmpty()) return false;
    // stb steps `pitch` bytes from row to row and returns 0 on failure, which becomes false.
    return stbi_write_png(path, image.width, image.height, 4, image.pixels, image.pitch) != 0;
}

std::vector<uint8_t> encodePng(ConstImageView image) {
    std::vector<uint8_t> bytes;
    if (image.isEmpty()) return bytes;
    // stb may call this several times while encoding; each call appends its chunk to the vector
    // passed as context.
    auto append = [](void* context, void* data, int size) {
        auto& out = *static_cast<std::vector<uint8_t>*>(context);
        const auto* first = static_cast<const uint8_t*>(data);
        out.insert(out.end(), first, first + size);
    };
    // Partial output of a failed encode is dropped, so both an empty image and a failure give an
    // empty vector.
    if (stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.pixels, image.pitch) == 0)
        bytes.clear();
    return bytes;
}

}  // namespace framework
