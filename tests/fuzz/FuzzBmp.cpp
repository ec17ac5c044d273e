// Fuzz target: the BMP reader on whatever bytes the file holds. A decoded image must have
// positive sides and exactly width x height x 3 bytes of pixels.
#include <cstdlib>

#include "FuzzSupport.h"
#include "assets/BmpReader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_support::SilenceMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz_support::WriteInput("input.bmp", data, size);
    RgbImage* image = ReadDibFile(path.c_str());
    if (image == nullptr) return 0;
    if (image->width <= 0 || image->height <= 0 || image->pixels == nullptr) std::abort();
    const std::size_t bytes = static_cast<std::size_t>(image->width) * image->height * 3;
    volatile std::uint32_t sink = fuzz_support::TouchEnds(image->pixels, bytes);
    (void)sink;
    std::free(image->pixels);
    std::free(image);
    return 0;
}
