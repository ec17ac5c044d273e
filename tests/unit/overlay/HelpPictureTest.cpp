// Where the help panel's kept picture lies in the window, and its texels from the glyph layer.
#include <gtest/gtest.h>

#include <vector>

#include "scene/overlay/HelpPicture.h"

namespace {

TEST(HelpPicture, BoxCoversTheBackdropCutToTheViewport) {
    // right and bottom as Scene::TextSpaceRight and TextSpaceBottom give them
    const struct {
        const char* what;
        double right, bottom;
        int viewWidth, viewHeight;
        HelpPicture::Box box;
    } cases[] = {
        {"at its own scale", 800, 0, 800, 600, {80, 36, 720, 519}},
        {"a 640 x 480 size over 800 x 600", 1000, -150, 800, 600, {64, 148, 576, 416}},
        {"a drawable smaller than the size", 517, 211, 517, 389, {80, 0, 437, 344}},
        {"a fractional scale rounds outwards", 800, 0, 801, 601, {80, 36, 721, 520}},
        {"a drawable left of the panel", 50, 0, 50, 600, {0, 0, 0, 0}},
        {"no drawable", 800, 0, 0, 0, {0, 0, 0, 0}},
        {"no text space", 0, 600, 800, 600, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const HelpPicture::Box box =
            HelpPicture::BoxFor(c.right, c.bottom, c.viewWidth, c.viewHeight);
        EXPECT_EQ(box.x, c.box.x) << c.what;
        EXPECT_EQ(box.y, c.box.y) << c.what;
        EXPECT_EQ(box.width, c.box.width) << c.what;
        EXPECT_EQ(box.height, c.box.height) << c.what;
    }
}

// G stays as it was read; A is what the backdrop keeps of the frame where the glyph leaves
// 1 - G of it: 102 where there is no glyph (the backdrop's own factor), 0 under full ink.
TEST(HelpPicture, TexelsCarryTheGlyphsAndWhatTheBackdropKeeps) {
    const std::vector<unsigned char> glyphs = {
        0, 0, 0, 255,  255, 255, 255, 255,  128, 128, 128, 255,
        1, 1, 1, 255,  254, 254, 254, 255,  60, 60, 60, 0,
    };
    std::vector<unsigned char> texels;
    ASSERT_TRUE(HelpPicture::TexelsFromGlyphs(glyphs, 3, 2, 4, 2, texels));
    ASSERT_EQ(texels.size(), 4u * 2 * 4);
    const unsigned char expected[] = {
        0, 0, 0, 102,  255, 255, 255, 0,  128, 128, 128, 51,  0, 0, 0, 0,
        1, 1, 1, 102,  254, 254, 254, 0,  60, 60, 60, 78,  0, 0, 0, 0,
    };
    for (std::size_t i = 0; i < texels.size(); ++i) EXPECT_EQ(texels[i], expected[i]) << i;
}

TEST(HelpPicture, GlyphLayerThatIsNotGreyOrDoesNotFitIsRefused) {
    const std::vector<unsigned char> tinted = {0, 0, 0, 255, 229, 229, 255, 255};
    std::vector<unsigned char> texels = {7};
    EXPECT_FALSE(HelpPicture::TexelsFromGlyphs(tinted, 2, 1, 2, 1, texels));
    EXPECT_EQ(texels, std::vector<unsigned char>{7}) << "left as it was";
    const std::vector<unsigned char> grey(2 * 2 * 4, 0);
    EXPECT_FALSE(HelpPicture::TexelsFromGlyphs(grey, 2, 2, 1, 2, texels))
        << "wider than the texture";
    EXPECT_FALSE(HelpPicture::TexelsFromGlyphs(grey, 2, 3, 2, 4, texels))
        << "fewer pixels than said";
    EXPECT_FALSE(HelpPicture::TexelsFromGlyphs(grey, 0, 2, 2, 2, texels)) << "no pixels";
}

}  // namespace
