// The browser GL layer's arithmetic, on the desktop: its lighting against values worked out by
// hand from OpenGL 1.1's lighting equation, its display lists, its mipmap levels.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/ShimLighting.h"
#include "platform/web/ShimLists.h"
#include "platform/web/ShimMipmaps.h"

namespace {

using glshim::Call;
using glshim::Lighting;
using glshim::Rgba;

// As the modelview matrix it makes object and eye coordinates the same, so positions and normals
// in a test can be read directly as eye space.
constexpr float Identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// --- Lighting ------------------------------------------------------------------------------------

// Light 0 alone, white, with no ambient anywhere: what is left is the diffuse and specular terms.
Lighting OneWhiteLight(const float position[4]) {
    Lighting l;
    const float black[4] = {0, 0, 0, 1};
    // Without this the initial scene ambient would add 0.2 * 0.2 = 0.04 to every channel.
    EXPECT_EQ(glshim::SetLightModel(l, GL_LIGHT_MODEL_AMBIENT, black), nullptr);
    EXPECT_EQ(glshim::SetLight(l, GL_LIGHT0, GL_POSITION, position, Identity), nullptr);
    // The colours are left at their initial values, which are white for light 0 alone; another
    // light would start with black diffuse and specular terms.
    l.lights[0].on = true;
    return l;
}

// Lights one vertex. The normal matrix is derived from the same modelview, so the two cannot
// disagree. Both vectors are passed on as bare pointers and need three elements each.
Rgba Lit(const Lighting& l, std::vector<float> object, std::vector<float> normal,
         const float* modelview = Identity) {
    return glshim::LitColour(l, modelview, glshim::NormalMatrixOf(modelview), object.data(),
                             normal.data());
}

void ExpectColour(const Rgba& c, float r, float g, float b, float a = 1) {
    EXPECT_NEAR(c.r, r, 1e-5f);
    EXPECT_NEAR(c.g, g, 1e-5f);
    EXPECT_NEAR(c.b, b, 1e-5f);
    EXPECT_NEAR(c.a, a, 1e-5f);
}

TEST(ShimLighting, InitialStateGivesTheSceneAmbientOnTheDefaultMaterial) {
    const Lighting l;  // no light on: 0.2 scene ambient times 0.2 material ambient
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 1}), 0.04f, 0.04f, 0.04f);
}

TEST(ShimLighting, DiffuseFollowsTheCosineOfTheLightAngle) {
    // The sine of 60 degrees: (s60, 0, 0.5) has length 1 and makes a cosine of 0.5 with the z
    // axis, so the default material's diffuse 0.8 comes out as 0.4.
    const float s60 = std::sqrt(3.0f) / 2;
    struct Case {
        const char* what;
        float light[4];
        std::vector<float> object;
        float expected;
    } cases[] = {
        {"directional, along the normal", {0, 0, 1, 0}, {5, 3, 0}, 0.8f},
        {"directional, 60 degrees off", {s60, 0, 0.5f, 0}, {0, 0, 0}, 0.4f},
        {"directional, from behind", {0, 0, -1, 0}, {0, 0, 0}, 0},
        {"directional, w keeps no length", {0, 0, 7, 0}, {0, 0, 0}, 0.8f},
        // From (1, 0, 0) to the light at (0, 0, 2): (-1, 0, 2) / sqrt 5.
        {"positional", {0, 0, 2, 1}, {1, 0, 0}, 0.8f * 2 / std::sqrt(5.0f)},
        {"positional, homogeneous", {0, 0, 4, 2}, {1, 0, 0}, 0.8f * 2 / std::sqrt(5.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Lighting l = OneWhiteLight(c.light);
        ExpectColour(Lit(l, c.object, {0, 0, 1}), c.expected, c.expected, c.expected);
    }
}

TEST(ShimLighting, SpecularUsesTheHalfVectorAndTheShininess) {
    const float light60[4] = {std::sqrt(3.0f) / 2, 0, 0.5f, 0};
    Lighting l = OneWhiteLight(light60);
    const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1}, two = 2;
    // With the diffuse term black as well, the colour that remains is the highlight alone.
    glshim::SetMaterial(l, GL_FRONT, GL_DIFFUSE, black);
    glshim::SetMaterial(l, GL_FRONT, GL_SPECULAR, white);
    glshim::SetMaterial(l, GL_FRONT, GL_SHININESS, &two);
    // Viewer at infinity: the half vector lies 30 degrees off the normal, cos^2 30 = 0.75.
    ExpectColour(Lit(l, {0, 0, -1}, {0, 0, 1}), 0.75f, 0.75f, 0.75f);

    // A local viewer, seen from a vertex at (1, 0, -1) with the light along z: the half vector
    // lies 22.5 degrees off the normal.
    const float along[4] = {0, 0, 1, 0}, on = 1, one = 1;
    glshim::SetLight(l, GL_LIGHT0, GL_POSITION, along, Identity);
    glshim::SetMaterial(l, GL_FRONT, GL_SHININESS, &one);
    // This is what the second case depends on: with the viewer at infinity the half vector would
    // lie along the normal and give 1. From the vertex, the eye at the origin is in direction (-1,
    // 0, 1), 45 degrees off the light, and the half vector splits that angle.
    ASSERT_EQ(glshim::SetLightModel(l, GL_LIGHT_MODEL_LOCAL_VIEWER, &on), nullptr);
    const float c = std::cos(3.14159265f / 8);
    ExpectColour(Lit(l, {1, 0, -1}, {0, 0, 1}), c, c, c);

    // Lit from behind, the surface has no highlight either, even at shininess 0.
    const float behind[4] = {0, 0, -1, 0}, zero = 0;
    glshim::SetLight(l, GL_LIGHT0, GL_POSITION, behind, Identity);
    // Anything to the power 0 is 1, so a highlight computed without first asking whether the
    // surface faces the light would come out full white here.
    glshim::SetMaterial(l, GL_FRONT, GL_SHININESS, &zero);
    ExpectColour(Lit(l, {0, 0, -1}, {0, 0, 1}), 0, 0, 0);
}

TEST(ShimLighting, EmissionAmbientsAndAlphaAddUpAndClamp) {
    Lighting l;
    const float emission[4] = {0.1f, 0, 0, 1}, ambient[4] = {0.5f, 0.5f, 0.5f, 1};
    const float diffuse[4] = {0.25f, 0.5f, 2, 0.3f}, lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    // Naming both faces has to reach the front material too, since the red sum below includes this
    // emission.
    glshim::SetMaterial(l, GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glshim::SetMaterial(l, GL_FRONT, GL_AMBIENT, ambient);
    glshim::SetMaterial(l, GL_FRONT, GL_DIFFUSE, diffuse);
    glshim::SetLight(l, GL_LIGHT0, GL_AMBIENT, lightAmbient, Identity);
    // Light 0 keeps its initial direction along +z. By channel: red 0.1 + 0.1 + 0.1 + 0.25 = 0.55,
    // green 0.1 + 0.1 + 0.5 = 0.7, blue 0.1 + 0.1 + 2 = 2.2, clamped to 1. Alpha is the diffuse
    // material's 0.3 and takes no part in the sum.
    l.lights[0].on = true;
    // 0.1 + 0.2 * 0.5 + 0.2 * 0.5 + diffuse (light 0 white, along the normal).
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 1}), 0.55f, 0.7f, 1, 0.3f);
    // The back material has no effect under one-sided lighting.
    const float red[4] = {1, 0, 0, 1};
    // The call is accepted, so a caller that sets both faces separately gets no complaint, but the
    // lit colour must not change.
    EXPECT_EQ(glshim::SetMaterial(l, GL_BACK, GL_EMISSION, red), nullptr);
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 1}), 0.55f, 0.7f, 1, 0.3f);
}

TEST(ShimLighting, NormalsGoThroughTheInverseTransposeAndAreNormalisedOnlyWhenAsked) {
    // x scaled by 2: a normal (1, 1, 0) becomes (0.5, 1, 0).
    const float stretch[16] = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const glshim::NormalMatrix n = glshim::NormalMatrixOf(stretch);
    // Elements 0 to 2 are the row that gives the new x, and 3 to 5 the row for y. The normal's z
    // is 0, so the third product is left out.
    EXPECT_FLOAT_EQ(n.m[0] * 1 + n.m[1] * 1, 0.5f);
    EXPECT_FLOAT_EQ(n.m[3] * 1 + n.m[4] * 1, 1);
    // A singular matrix leaves normals as they are.
    const float flat[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // The z column is all zero, so there is no inverse to take; the last element is 1, as in the
    // identity, where a division by the zero determinant would give no usable number.
    EXPECT_EQ(glshim::NormalMatrixOf(flat).m[8], 1);

    // A quarter turn about y takes the x axis to z, where the light is.
    const float turn[16] = {0, 0, 1, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 0, 1};
    const float along[4] = {0, 0, 1, 0};
    // Matrices are stored by columns: the first column of turn is (0, 0, 1), which is where the x
    // axis goes. A rotation is its own inverse transpose, so the normal turns the same way.
    Lighting l = OneWhiteLight(along);
    const float quarter[4] = {0.25f, 0.25f, 0.25f, 1};
    // Dark enough for a doubled term to stay below the clamp: the default 0.8 would double to 1.6
    // and be cut to 1, hiding the factor.
    glshim::SetMaterial(l, GL_FRONT, GL_DIFFUSE, quarter);
    ExpectColour(Lit(l, {0, 0, 0}, {1, 0, 0}, turn), 0.25f, 0.25f, 0.25f);
    // A normal of length 2 doubles the diffuse term unless GL_NORMALIZE is on.
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 2}), 0.5f, 0.5f, 0.5f);
    l.normalize = true;
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 2}), 0.25f, 0.25f, 0.25f);
}

// (M^-1)^T for matrices whose every entry counts: M N^T is the identity, worked out here apart
// from the cofactors the layer takes, so that a sign wrong in any one of them shows.
TEST(ShimLighting, NormalMatrixIsTheInverseTransposeOfTheModelview) {
    struct Case {
        const char* what;
        float m[16];  // column-major, as glGetFloatv gives it
    } cases[] = {
        // A camera turned off the room's axes and an object spun about x and y, then placed.
        {"turned about an oblique axis and moved",
         {0.8231f, 0.4216f, -0.3803f, 0, -0.2962f, 0.8868f, 0.3546f, 0, 0.4868f, -0.1890f,
          0.8528f, 0, 1.5f, -2, -6, 1}},
        {"turned and scaled by 0.3", {0.2469f, 0.1265f, -0.1141f, 0, -0.0889f, 0.2660f, 0.1064f, 0,
                                      0.1460f, -0.0567f, 0.2558f, 0, 0, 0, -3, 1}},
        {"stretched unevenly and sheared",
         {2, 0.5f, -0.25f, 0, 0.3f, 0.7f, 0.9f, 0, -1.1f, 0.2f, 1.6f, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const glshim::NormalMatrix n = glshim::NormalMatrixOf(c.m);
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) {
                // Row r of M times row k of N (column k of N^T).
                double sum = 0;
                for (int j = 0; j < 3; ++j) sum += c.m[4 * j + r] * n.m[3 * k + j];
                EXPECT_NEAR(sum, r == k ? 1 : 0, 1e-5) << "row " << r << ", column " << k;
            }
    }
}

// A scaled object's normals keep the scale without GL_NORMALIZE: (n.h)^128 of a normal three
// times as long overflows a float, and a light whose specular colour is black (lights 1 to 7
// start so) must still add nothing for its highlight, not inf * 0.
TEST(ShimLighting, AnOverflowingHighlightOfALightWithoutOneAddsNothing) {
    Lighting l;
    const float along[4] = {0, 0, 1, 0}, dim[4] = {0.1f, 0.1f, 0.1f, 1};
    const float specular[4] = {0.9f, 0.9f, 0.9f, 1}, shininess = 128;
    glshim::SetMaterial(l, GL_FRONT, GL_SPECULAR, specular);
    glshim::SetMaterial(l, GL_FRONT, GL_SHININESS, &shininess);
    glshim::SetLight(l, GL_LIGHT1, GL_POSITION, along, Identity);
    glshim::SetLight(l, GL_LIGHT1, GL_DIFFUSE, dim, Identity);
    l.lights[1].on = true;
    // 0.2 * 0.2 scene ambient, and 0.1 * 0.8 diffuse along a normal of length 3.
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 3}), 0.28f, 0.28f, 0.28f);
    // Light 0's white highlight saturates.
    l.lights[0].on = true;
    glshim::SetLight(l, GL_LIGHT0, GL_POSITION, along, Identity);
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 3}), 1, 1, 1);
}

TEST(ShimLighting, LightPositionIsKeptInEyeCoordinates) {
    Lighting l;
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, -5, 1};
    const float origin[4] = {0, 0, 0, 1}, direction[4] = {0, 1, 0, 0};
    // The matrix given with the position is applied when the light is set, so later modelview
    // changes do not move the light. The translation sits in elements 12 to 14, which takes the
    // origin to (3, 0, -5).
    glshim::SetLight(l, GL_LIGHT2, GL_POSITION, origin, moved);
    glshim::SetLight(l, GL_LIGHT3, GL_POSITION, direction, moved);  // no translation for w 0
    const float* p2 = l.lights[2].position;
    const float* p3 = l.lights[3].position;
    // Exact comparison is fine here, because small whole numbers are multiplied and added without
    // rounding.
    EXPECT_EQ(std::vector<float>(p2, p2 + 4), (std::vector<float>{3, 0, -5, 1}));
    EXPECT_EQ(std::vector<float>(p3, p3 + 4), (std::vector<float>{0, 1, 0, 0}));
}

TEST(ShimLighting, StateBeyondTheSupportedSubsetIsNamedAndNotStored) {
    struct Case {
        unsigned target, name;
        float value;
        bool light;  // a glLightfv of GL_LIGHT0 (target unused), else a glLightModelfv
        bool accepted;
    } cases[] = {
        {0, GL_SPOT_CUTOFF, 180, true, true},
        {0, GL_SPOT_CUTOFF, 45, true, false},
        {0, GL_SPOT_EXPONENT, 10, true, true},  // no effect without a cutoff
        {0, GL_CONSTANT_ATTENUATION, 1, true, true},
        {0, GL_CONSTANT_ATTENUATION, 2, true, false},
        {0, GL_LINEAR_ATTENUATION, 0, true, true},
        {0, GL_LINEAR_ATTENUATION, 0.1f, true, false},
        {0, GL_QUADRATIC_ATTENUATION, 0.5f, true, false},
        {0, GL_LIGHT_MODEL_TWO_SIDE, 0, false, true},
        {0, GL_LIGHT_MODEL_TWO_SIDE, 1, false, false},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that a value accepted earlier cannot influence a later
        // one.
        Lighting l;
        const float values[4] = {c.value, 0, 0, 1};
        // Both setters return null when they take the value, and otherwise a text that names what
        // was left out. These parameters have a single value, so the rest of the array is only
        // filler.
        const char* left = c.light ? glshim::SetLight(l, GL_LIGHT0, c.name, values, Identity)
                                   : glshim::SetLightModel(l, c.name, values);
        EXPECT_EQ(left == nullptr, c.accepted) << std::hex << c.name << " " << c.value;
        if (left != nullptr) {
            EXPECT_GT(std::string(left).size(), 0u);
        }
    }
    Lighting l;
    const float red[4] = {1, 0, 0, 1};
    // Lights are numbered from GL_LIGHT0, so adding LightCount gives the first one past the end.
    EXPECT_NE(glshim::SetLight(l, GL_LIGHT0 + glshim::LightCount, GL_DIFFUSE, red, Identity),
              nullptr);
    EXPECT_NE(glshim::SetMaterial(l, GL_FRONT, GL_COLOR_INDEXES, red), nullptr);
    // A valid name for a light but not for a material, so it has to be refused by the kind of call
    // and not just by whether the name is known.
    EXPECT_NE(glshim::SetMaterial(l, GL_FRONT, GL_POSITION, red), nullptr);
    ExpectColour(Lit(l, {0, 0, 0}, {0, 0, 1}), 0.04f, 0.04f, 0.04f);  // all unchanged
}

// --- Display lists -------------------------------------------------------------------------------

TEST(ShimLists, NamesComeInConsecutiveRanges) {
    glshim::DisplayLists lists;
    // 0 is not a list name, so it can stand for an empty request. The first range then takes 1 to
    // 256, and the next one starts at 257.
    EXPECT_EQ(lists.Generate(0), 0u);
    EXPECT_EQ(lists.Generate(256), 1u);
    EXPECT_EQ(lists.Generate(2), 257u);
}

// Runs the lists named by base plus each offset and writes every call as a line of text, so that a
// whole replay can be compared at once and a mismatch is readable.
std::vector<std::string> Replayed(const glshim::DisplayLists& lists, unsigned base,
                                  std::vector<int> offsets) {
    std::vector<std::string> seen;
    lists.Replay(base, offsets, [&seen](const Call& c) {
        // Indexed by the value of Call::Kind, so the order here has to follow the order of that
        // enumeration.
        const char* kinds[] = {"Begin", "End", "Vertex", "Normal", "Color", "TexCoord",
                               "Translate"};
        std::string line = kinds[static_cast<int>(c.kind)];
        if (c.kind == Call::Kind::Begin) line.append(" ").append(std::to_string(c.mode));
        // All four components are printed, including those a call does not set itself, and
        // fractions are cut off, so the tests use whole numbers.
        for (float v : c.v) line.append(" ").append(std::to_string(static_cast<int>(v)));
        seen.push_back(line);
    });
    return seen;
}

TEST(ShimLists, EveryKindOfCallIsKeptInOrderAndReplayedByName) {
    glshim::DisplayLists lists;
    const unsigned base = lists.Generate(3);
    // Only the middle name of the three gets a list, which leaves a reserved but empty name on
    // either side for the replays below.
    lists.Begin(base + 1, false);
    const Call calls[] = {Call::Begin(GL_QUADS),   Call::Color(1, 0, 0, 1), Call::Normal(0, 0, 1),
                          Call::TexCoord(1, 0),    Call::Vertex(2, 3, 0),   Call::End(),
                          Call::Translate(11, 0, 0)};
    // Take tells the caller whether to carry out the call as well; false means that it was only
    // stored.
    for (const Call& c : calls) EXPECT_FALSE(lists.Take(c)) << "GL_COMPILE runs nothing";
    lists.End();
    EXPECT_TRUE(lists.Take(Call::Vertex(9, 9, 9))) << "no list open: the call runs";

    // GL_QUADS is 7. The last number is the fourth component: 1 for a vertex, a texture coordinate
    // and this opaque colour, 0 for a normal and a translation.
    const std::vector<std::string> one = {"Begin 7 0 0 0 1", "Color 1 0 0 1", "Normal 0 0 1 0",
                                          "TexCoord 1 0 0 1", "Vertex 2 3 0 1", "End 0 0 0 1",
                                          "Translate 11 0 0 0"};
    EXPECT_EQ(Replayed(lists, base, {1}), one);
    // Names without a list (base + 0, beyond the range, below it) are passed over.
    std::vector<std::string> twice = one;
    twice.insert(twice.end(), one.begin(), one.end());
    // With base 1 the names are 1, 2, 6, 2 and 0, and only 2 has a list, so it runs twice.
    EXPECT_EQ(Replayed(lists, base, {0, 1, 5, 1, -1}), twice);
    // A negative offset counts down from the base: 3 - 1 is name 2, although the base is unsigned.
    EXPECT_EQ(Replayed(lists, base + 2, {-1}), one);
    EXPECT_TRUE(lists.Exists(base + 1));
    EXPECT_FALSE(lists.Exists(base));
}

TEST(ShimLists, CompileAndExecuteRunsAsItKeeps_RestartingEmpties_DeletingForgets) {
    glshim::DisplayLists lists;
    const unsigned list = lists.Generate(1);
    lists.Begin(list, true);
    // With true given to Begin, the call is stored and also handed back to be run.
    EXPECT_TRUE(lists.Take(Call::Vertex(1, 0, 0)));
    lists.End();
    EXPECT_EQ(Replayed(lists, list, {0}), (std::vector<std::string>{"Vertex 1 0 0 1"}));

    // Opening an existing name again starts from nothing: the vertex kept before must not show up
    // ahead of the new call.
    lists.Begin(list, false);
    lists.Take(Call::End());
    lists.End();
    EXPECT_EQ(Replayed(lists, list, {0}), (std::vector<std::string>{"End 0 0 0 1"}));

    lists.Delete(list, 1);
    EXPECT_FALSE(lists.Exists(list));
    // Replaying a deleted name is not an error; it is passed over like one that never had a list.
    EXPECT_TRUE(Replayed(lists, list, {0}).empty());
}

// --- Mipmaps -------------------------------------------------------------------------------------

TEST(ShimMipmaps, SidesGoToTheNearestPowerOfTwoTiesUpwards) {
    // The ties are 3, 6 and 96, each halfway between two powers. 95 is just below its tie and goes
    // down to 64, and 0 gives 1, so a side is never empty.
    const int cases[][2] = {{0, 1}, {1, 1},  {2, 2},   {3, 4},    {5, 4},   {6, 8},
                            {7, 8}, {95, 64}, {96, 128}, {100, 128}, {512, 512}};
    for (const auto& c : cases) EXPECT_EQ(glshim::NearestPowerOfTwo(c[0]), c[1]) << c[0];
}

TEST(ShimMipmaps, ResamplingInterpolatesBetweenSampleCentresAndClampsAtTheEdges) {
    const std::uint8_t two[] = {0, 0, 0, 100, 200, 40};  // 2 x 1
    const std::vector<std::uint8_t> four = glshim::Resample(two, 2, 1, 4, 1);
    // The new centres fall at -0.25, 0.25, 0.75 and 1.25 in old pixels. The outer two are clamped
    // to the edge pixels and the inner two mix them 3 to 1, so red runs 0, 25, 75, 100.
    EXPECT_EQ(four, (std::vector<std::uint8_t>{0, 0, 0, 25, 50, 10, 75, 150, 30, 100, 200, 40}));
    EXPECT_EQ(glshim::Resample(two, 2, 1, 2, 1), std::vector<std::uint8_t>(two, two + 6));
}

TEST(ShimMipmaps, HalvingTakesTheRoundedMeanOfEachBlock) {
    glshim::MipmapLevel square{2, 2, {0, 0, 0, 1, 1, 0, 1, 0, 0, 1, 1, 1}};
    // Red 0 1 1 1 -> 0.75, green 0 1 0 1 -> 0.5 (half rounds up), blue 0 0 0 1 -> 0.25.
    const glshim::MipmapLevel half = glshim::HalveLevel(square);
    EXPECT_EQ(half.width, 1);
    EXPECT_EQ(half.height, 1);
    EXPECT_EQ(half.rgb, (std::vector<std::uint8_t>{1, 1, 0}));
    // A side of 1 stays 1, its pixel counted twice.
    glshim::MipmapLevel column{1, 2, {10, 0, 0, 21, 0, 255}};
    // Red is (10 + 21) / 2 = 15.5 and blue (0 + 255) / 2 = 127.5; both go up.
    EXPECT_EQ(glshim::HalveLevel(column).rgb, (std::vector<std::uint8_t>{16, 0, 128}));
}

TEST(ShimMipmaps, ChainRunsFromThePowerOfTwoPictureDownToOnePixel) {
    std::vector<std::uint8_t> grey(300 * 10 * 3, 77);
    const std::vector<glshim::MipmapLevel> levels = glshim::MipmapChain(grey.data(), 300, 10, 128);
    // 300 goes to 256 and is then cut to the limit of 128, while 10 goes to 8. The height reaches
    // 1 first and stays there while the width goes on halving.
    const int sides[][2] = {{128, 8}, {64, 4}, {32, 2}, {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}};
    // Fatal on a mismatch, because the loop below uses the same index for both arrays.
    ASSERT_EQ(levels.size(), std::size(sides));
    for (std::size_t i = 0; i < levels.size(); ++i) {
        EXPECT_EQ(levels[i].width, sides[i][0]) << i;
        EXPECT_EQ(levels[i].height, sides[i][1]) << i;
        // Blending equal values gives the same value, so a shade that drifts from 77 would mean
        // weights or rounding that do not add up.
        EXPECT_EQ(levels[i].rgb, std::vector<std::uint8_t>(levels[i].rgb.size(), 77)) << i;
        EXPECT_EQ(levels[i].rgb.size(), std::size_t(sides[i][0] * sides[i][1] * 3)) << i;
    }
    const std::uint8_t pixel[3] = {1, 2, 3};
    EXPECT_EQ(glshim::MipmapChain(pixel, 1, 1, 2048).size(), 1u);
    // A picture without pixels, or no picture at all, gives an empty chain and not a level of size
    // 1.
    EXPECT_TRUE(glshim::MipmapChain(pixel, 0, 1, 2048).empty());
    EXPECT_TRUE(glshim::MipmapChain(nullptr, 1, 1, 2048).empty());
}

}  // namespace
