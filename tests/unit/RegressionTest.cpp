// Inputs found by fuzzing the readers, kept in tests/fixtures/fuzz/, each with the outcome
// the fixed reader gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "assets/JpegReader.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;
using testing_support::MessageRecorder;

// A JPEG of 700 bytes whose frame header declares 65500 x 65500 pixels in three components:
// the reader used to allocate 12 GiB and decode 4 billion pixels of missing data, which ran
// for minutes. It is now refused before decoding, like a failed allocation.
TEST(FuzzRegression, JpegDeclaringHugeDimensionsIsRefusedAtOnce) {
    MessageRecorder messages;
    LoadReason why;
    JpegImage* image = ReadJpeg(FixturePath("fuzz/jpeg/huge_dimensions.jpg").c_str(), 0, &why);
    EXPECT_EQ(image, nullptr);
    if (image) {
        std::free(image->pixels);
        std::free(image);
    }
    EXPECT_EQ(why.slovak, "Insufficient memory (case 0)");
    EXPECT_EQ(messages.Lines(), std::vector<std::string>{});
}

}  // namespace
