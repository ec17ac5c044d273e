// Fuzz target: the JPEG reader on whatever bytes the file holds. A decoded picture must have
// positive sides, a row of components x width bytes and height rows of pixels.
#include <cstdlib>

#include "FuzzSupport.h"
#include "assets/JpegReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz_support::WriteInput("input.jpg", data, size);
    JpegImage* image = ReadJpeg(path.c_str());
    if (image == nullptr) return 0;
    if (image->width <= 0 || image->height <= 0 || image->pixels == nullptr ||
        image->rowBytes < image->width || image->rowBytes % image->width != 0)
        std::abort();
    const std::size_t bytes = static_cast<std::size_t>(image->rowBytes) * image->height;
    volatile std::uint32_t sink = fuzz_support::TouchEnds(image->pixels, bytes);
    (void)sink;
    std::free(image->pixels);
    std::free(image);
    return 0;
}
