// What the scene settles once per GL context for its shadow passes: the wrap mode the
// context's version and extensions allow, and whether VARONEL_TRACE asks for the
// elimination's lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "scene/gl/GlCapabilities.h"
#include "scene/techniques/room_textures/ShadowPass.h"
#include "tests/support/TestSupport.h"

namespace {

// Runs three functions over tables of small cases. ShadowWrapFor gets capabilities parsed from
// literal strings, ShadowTraceRequested reads an environment variable set for the length of one
// test, and LayOutShadowSquares fills an array that is compared corner by corner. In the two
// parameterised suites a row's name becomes the end of the test's name, so it must be unique
// within its table and hold only letters, digits or underscores.
struct WrapCase {
    const char* name;
    const char* version;
    const char* extensions;
    GLint wrap;
};

class ShadowWrapTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(ShadowWrapTest, EdgeClampWhereverTheContextHasIt) {
    const WrapCase& c = GetParam();
    // The other two inputs of Parse stay null in each case, so the version and the extension list
    // alone decide the result.
    EXPECT_EQ(ShadowWrapFor(GlCapabilities::Parse({c.version, nullptr, c.extensions}, nullptr)),
              c.wrap);
}

// Version 1.2 is enough without an extension; below it one of two extension names must stand as a
// whole word. The longer names hold the real ones at their start and at their end, so a plain
// substring search would fail that case.
INSTANTIATE_TEST_SUITE_P(
    Contexts, ShadowWrapTest,
    ::testing::Values(
        WrapCase{"Mesa45Compatibility", "4.5 (Compatibility Profile) Mesa 22.3.6", "",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"Version12", "1.2", nullptr, GL_CLAMP_TO_EDGE},
        WrapCase{"Version11WithVendorText", "1.1.0 Microsoft", "GL_EXT_bgra", GL_CLAMP},
        WrapCase{"Version11WithSgisExtension", "1.1",
                 "GL_EXT_bgra GL_SGIS_texture_edge_clamp GL_EXT_paletted_texture",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"Version11WithExtExtensionLast", "1.1", "GL_EXT_bgra GL_EXT_texture_edge_clamp",
                 GL_CLAMP_TO_EDGE},
        WrapCase{"OnlyALongerNameThatContainsIt", "1.1",
                 "GL_EXT_texture_edge_clamp_plus XGL_SGIS_texture_edge_clamp", GL_CLAMP},
        WrapCase{"NoStrings", nullptr, nullptr, GL_CLAMP},
        WrapCase{"UnreadableVersion", "unknown", "", GL_CLAMP}),
    [](const auto& info) { return std::string(info.param.name); });

struct TraceCase {
    const char* name;
    const char* value;  // nullptr: unset
    bool traced;
};

class ShadowTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(ShadowTraceTest, OnlyTheValueOneAsksForTheLines) {
    // The object needs its name: an unnamed temporary would be destroyed at the end of this
    // statement, before the next one reads the variable.
    const testing_support::ScopedEnvironment trace("VARONEL_TRACE", GetParam().value);
    EXPECT_EQ(ShadowTraceRequested(), GetParam().traced);
}

INSTANTIATE_TEST_SUITE_P(Values, ShadowTraceTest,
                         ::testing::Values(TraceCase{"Unset", nullptr, false},
                                           TraceCase{"Empty", "", false},
                                           TraceCase{"Zero", "0", false},
                                           TraceCase{"Yes", "yes", false},
                                           TraceCase{"One", "1", true}),
                         [](const auto& info) { return std::string(info.param.name); });



// Where the five squares go when they fit side by side: rows from the lower left corner.
TEST(LayOutShadowSquares, PlacesTheSquaresInRowsOrSaysTheyDoNotFit) {
    struct Case {
        int side, width, height;
        std::vector<std::pair<int, int>> corners;  // empty: they do not fit
    };
    // Side 256 in 800 x 600 gives three columns and two rows, six places for five squares. Side
    // 161 gives four columns, and the fifth square would need a height of 322.
    const Case cases[] = {
        {128, 800, 600, {{0, 0}, {128, 0}, {256, 0}, {384, 0}, {512, 0}}},
        {256, 800, 600, {{0, 0}, {256, 0}, {512, 0}, {0, 256}, {256, 256}}},
        {160, 800, 160, {{0, 0}, {160, 0}, {320, 0}, {480, 0}, {640, 0}}},  // exactly one row
        {161, 800, 161, {}},                                                // a second row
        {512, 800, 600, {}},
        {1, 4, 1, {}},
        {1, 5, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}},
        {64, 0, 600, {}},  // a minimised window
    };
    for (const Case& c : cases) {
        ShadowSquare squares[5];
        // The count 5 must agree with the array's length and with the corners listed per case.
        const bool fits = LayOutShadowSquares(c.side, 5, c.width, c.height, squares);
        EXPECT_EQ(fits, !c.corners.empty()) << c.side << " in " << c.width << " x " << c.height;
        // Without a fit there are no corners to index, and the contents of squares are left
        // unchecked.
        if (!fits) continue;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(std::make_pair(squares[i].x, squares[i].y), c.corners[i]) << c.side << ": " << i;
            EXPECT_EQ(squares[i].side, c.side);
        }
    }
}

}  // namespace
