// The error map's arithmetic on scenes and pixels small enough to work out by hand: how a pixel
// is judged against the truth (ClassifyErrorPixel) and tinted, the figures over a band of
// columns, and the ray cast in two parts (TruthCast), which must give the cast of the whole
// view whatever the view's height, with or without threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "scene/truth/ErrorMap.h"
#include "scene/truth/ShadowTruth.h"

namespace {

// --- One pixel ------------------------------------------------------------------------------

TruthSample Interior(int shaded) {
    TruthSample sample;
    sample.kind = TruthPixel::Interior;
    sample.surface = 0;
    sample.shaded = static_cast<unsigned char>(shaded);
    return sample;
}

// Two lights; the empty room's brightest channel 200, so that one light hidden shows
// 200 * 0.2^(1/2) = 89.4 and both 40 (which DarkestComparable(2) = 40 still compares).
TEST(ErrorPixel, IsJudgedByTheLevelItShows) {
    const unsigned char empty[3] = {120, 200, 90};
    struct Case {
        const char* name;
        TruthSample truth;
        unsigned char shot;  // the green channel; the others scaled alike
        ErrorKind kind;
    } cases[] = {
        {"a caster's pixel, whatever it shows", TruthSample{}, 7, ErrorKind::Outside},
        {"an edge pixel", [] { TruthSample s = Interior(1); s.kind = TruthPixel::Edge; return s; }(),
         89, ErrorKind::NotCompared},
        {"lit as the truth says", Interior(0), 200, ErrorKind::Matches},
        {"one light hidden, as the truth says", Interior(1), 89, ErrorKind::Matches},
        {"within the tolerance", Interior(1), 91, ErrorKind::Matches},
        {"both hidden, as the truth says", Interior(2), 40, ErrorKind::Matches},
        {"a shadow where the truth has none", Interior(0), 89, ErrorKind::Darker},
        {"too dark for the level, though it rounds to it", Interior(1), 80, ErrorKind::Darker},
        {"lit where one light is hidden", Interior(1), 200, ErrorKind::Lighter},
        {"one light hidden where both are", Interior(2), 89, ErrorKind::Lighter},
        {"too light for the level, though it rounds to it", Interior(1), 99, ErrorKind::Lighter},
    };
    for (const Case& c : cases) {
        const unsigned char shot[3] = {static_cast<unsigned char>(c.shot * 120 / 200), c.shot,
                                       static_cast<unsigned char>(c.shot * 90 / 200)};
        EXPECT_EQ(ClassifyErrorPixel(c.truth, 2, shot, empty), c.kind) << c.name;
    }
}

TEST(ErrorPixel, TooDarkAnEmptyRoomIsNotCompared) {
    const unsigned char empty[3] = {30, 39, 20};  // below DarkestComparable(2) = 40
    const unsigned char shot[3] = {30, 39, 20};
    EXPECT_EQ(ClassifyErrorPixel(Interior(0), 2, shot, empty), ErrorKind::NotCompared);
}

TEST(ErrorPixel, TintsLeaveTheirShareOfThePixel) {
    const unsigned char rgb[3] = {100, 150, 200};
    struct Case {
        ErrorKind kind;
        unsigned char out[3];
    } cases[] = {
        // (pixel * keeps + tint * (256 - keeps) + 128) / 256
        {ErrorKind::Outside, {100, 150, 200}},
        {ErrorKind::Matches, {100, 150, 200}},
        {ErrorKind::Darker, {216, 38, 178}},    // keeps 64 of magenta (255, 0, 170)
        {ErrorKind::Lighter, {25, 210, 80}},    // keeps 64 of green (0, 230, 40)
        {ErrorKind::NotCompared, {82, 118, 177}},  // keeps 140 of (60, 80, 150)
    };
    for (const Case& c : cases) {
        unsigned char out[3] = {};
        TintPixel(c.kind, rgb, out);
        EXPECT_EQ(out[0], c.out[0]) << static_cast<int>(c.kind);
        EXPECT_EQ(out[1], c.out[1]) << static_cast<int>(c.kind);
        EXPECT_EQ(out[2], c.out[2]) << static_cast<int>(c.kind);
    }
}

// --- A picture ------------------------------------------------------------------------------

// Four columns, one row each of: outside, edge, a match, darker, lighter, and a dark pixel.
TEST(ErrorMapPicture, CountsEachColumnBandAsTheTruthDoesOverAll) {
    ShadowTruth truth;
    truth.width = 6;
    truth.height = 1;
    truth.lightCount = 2;
    TruthSample edge = Interior(0);
    edge.kind = TruthPixel::Edge;
    truth.pixels = {TruthSample{}, edge, Interior(1), Interior(0), Interior(2), Interior(0)};
    const std::vector<unsigned char> empty = {200, 200, 200, 200, 200, 200, 200, 200, 200,
                                              200, 200, 200, 200, 200, 200, 30,  30,  30};
    const std::vector<unsigned char> shot = {9,  9,  9,  89, 89, 89, 89, 89, 89,
                                             89, 89, 89, 200, 200, 200, 30, 30, 30};
    std::vector<unsigned char> map(shot.size(), 0);

    const ErrorFigure all = TintErrorMap(truth, shot.data(), empty.data(), 0, 6, map.data());
    const TruthComparison expected = CompareWithTruth(truth, shot.data(), empty.data());
    EXPECT_EQ(all.comparison.interior, expected.interior);
    EXPECT_EQ(all.comparison.dark, expected.dark);
    EXPECT_EQ(all.comparison.compared, expected.compared);
    EXPECT_EQ(all.comparison.mismatched, expected.mismatched);
    EXPECT_DOUBLE_EQ(all.comparison.worstOffset, expected.worstOffset);
    EXPECT_EQ(all.comparison.compared, 3);
    EXPECT_EQ(all.comparison.mismatched, 2);
    EXPECT_EQ(all.darker, 1);
    EXPECT_EQ(all.lighter, 1);
    EXPECT_EQ(all.notCompared, 2);  // the edge and the dark pixel
    unsigned char tinted[3];
    TintPixel(ErrorKind::Darker, &shot[9], tinted);
    EXPECT_EQ(std::vector<unsigned char>(map.begin() + 9, map.begin() + 12),
              std::vector<unsigned char>(tinted, tinted + 3));
    EXPECT_EQ(std::vector<unsigned char>(map.begin(), map.begin() + 3),
              std::vector<unsigned char>(shot.begin(), shot.begin() + 3))
        << "outside the room the picture stays";

    // Two bands: each counts its own columns, and leaves the other's pixels of the map alone.
    std::vector<unsigned char> halves(shot.size(), 1);
    const ErrorFigure left = TintErrorMap(truth, shot.data(), empty.data(), 0, 3, halves.data());
    EXPECT_EQ(halves[9], 1) << "a column outside the band was written";
    const ErrorFigure right = TintErrorMap(truth, shot.data(), empty.data(), 3, 99, halves.data());
    EXPECT_EQ(halves, map);
    EXPECT_EQ(left.comparison.compared, 1);
    EXPECT_EQ(left.comparison.mismatched, 0);
    EXPECT_EQ(right.comparison.compared, 2);
    EXPECT_EQ(right.comparison.mismatched, 2);
    EXPECT_EQ(right.comparison.Error(), 1);
}

// --- The cast in two parts ------------------------------------------------------------------

// Two triangles between two lights and the back wall, one of them turned, so that shadows,
// edges and caster pixels fall in the upper and the lower half of the view alike; the camera
// at the start pose, turned a little so that nothing lies symmetric.
TruthScene TwoTriangles() {
    TruthScene scene;
    scene.casters.push_back({{{1.2f, 2.6f, 2}, {2.4f, 2.5f, 2}, {1.8f, 3.5f, 2.2f}}});
    scene.casters.push_back({{{2.2f, 0.8f, 1.5f}, {3.1f, 1.1f, 1.2f}, {2.5f, 1.9f, 1.8f}},
                             {{2.2f, 0.8f, 1.5f}, {2.5f, 1.9f, 1.8f}, {1.9f, 1.5f, 1.4f}}});
    scene.lights = {{2, 2, 5}, {1, 3, 4.5f}};
    scene.markers = {{2, 2, 5}, {1, 3, 4.5f}};
    scene.eye = {2.1f, 1.9f, 7.5f};
    scene.direction = {0.05f, 0.02f, -1};
    scene.up = {0, 1, 0.02f};
    scene.right = {1, 0, 0.05f};
    return scene;
}

// The whole view cast at once with no row left out, then the statistics rows set to outside.
ShadowTruth WholeCast(const TruthScene& scene, TruthView view) {
    const int excluded = view.topRowsExcluded;
    view.topRowsExcluded = 0;
    ShadowTruth truth = CastShadowTruth(scene, view);
    for (int y = std::max(truth.height - excluded, 0); y < truth.height; ++y)
        for (int x = 0; x < truth.width; ++x)
            truth.pixels[static_cast<std::size_t>(y) * truth.width + x] = TruthSample{};
    return truth;
}

ShadowTruth CastInParts(const TruthScene& scene, const TruthView& view, bool threads) {
    TruthCast cast;
    cast.Start(scene, view, threads);
    EXPECT_TRUE(cast.Started());
    int parts = 0;
    while (!threads && cast.CastNextPart()) ++parts;
    if (!threads) {
        EXPECT_EQ(parts, view.height < 4 ? 1 : TruthCast::Parts);
    }
    for (int i = 0; i < 60000 && !cast.Done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(cast.Done());
    return cast.Take();
}

// Pixel for pixel, kind, surface and count: the picture turned half a turn meets the same
// rays, and each part's last row sees its neighbours.
TEST(TruthCastInParts, GivesTheCastOfTheWholeView) {
    const TruthScene scene = TwoTriangles();
    struct Case {
        int width, height, excluded, texels;
    } cases[] = {
        {160, 120, 10, 16},  // even rows, the statistics rows left out
        {161, 121, 9, 64},   // odd
        {90, 45, 0, 128},    // nothing left out
        {40, 4, 1, 8},       // the smallest that is divided
        {40, 3, 1, 8},       // too few rows: cast whole
        {40, 1, 0, 8},
        {0, 0, 0, 8},        // nothing to cast
    };
    for (const Case& c : cases) {
        for (const bool threads : {false, true}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                         (threads ? ", threads" : ", this thread"));
            TruthView view = ProgramTruthView(c.width, c.height, c.texels);
            view.topRowsExcluded = c.excluded;
            const ShadowTruth whole = WholeCast(scene, view);
            const ShadowTruth parts = CastInParts(scene, view, threads);
            ASSERT_EQ(parts.width, whole.width);
            ASSERT_EQ(parts.height, whole.height);
            EXPECT_EQ(parts.lightCount, 2);
            ASSERT_EQ(parts.pixels.size(), whole.pixels.size());
            int differing = 0, room = 0;
            for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
                const TruthSample& a = parts.pixels[i];
                const TruthSample& b = whole.pixels[i];
                differing += a.kind != b.kind || a.surface != b.surface || a.shaded != b.shaded;
                room += b.kind != TruthPixel::Outside;
            }
            EXPECT_EQ(differing, 0);
            if (c.height >= 45) {
                EXPECT_GT(room, c.width * c.height / 4) << "the view misses the room";
            }
        }
    }
}

// Where the parts meet, a pixel's edge test looks across: a caster's edge 0.02 pixels above the
// centre of the lower part's last row (or below the upper part's first) makes that pixel an
// edge pixel, because the neighbour across the seam meets the caster and rays 0.05 pixels
// around the pixel's centre meet it too. A part that did not cast the row beyond its own
// would see the pixel alone, and keep it interior.
TEST(TruthCastInParts, PixelsAtTheSeamSeeTheirNeighboursAcrossIt) {
    constexpr int Side = 40;  // a square view: rows split at 20
    const double halfHeight = std::tan(22.5 * 3.14159265358979323846 / 180);
    const double depth = 4;   // the caster's plane z = 4, the eye at z = 8
    for (const int seamRow : {TruthCast::SplitRow(Side) - 1, TruthCast::SplitRow(Side)}) {
        SCOPED_TRACE(seamRow);
        const bool below = seamRow < TruthCast::SplitRow(Side);
        // The edge 0.02 pixels from the row's centre, towards the other part.
        const double ny = 2 * (seamRow + 0.5 + (below ? 0.02 : -0.02)) / Side - 1;
        const float edge = static_cast<float>(2 + ny * halfHeight * depth);
        const float far = below ? 30.0f : -30.0f;  // the caster lies beyond the seam
        TruthScene scene;
        scene.casters.push_back({{{-10, edge, 4}, {14, edge, 4}, {2, far, 4}}});
        TruthView view = ProgramTruthView(Side, Side, 16);
        view.topRowsExcluded = 0;
        const ShadowTruth whole = CastShadowTruth(scene, view);
        const ShadowTruth parts = CastInParts(scene, view, false);
        ASSERT_EQ(parts.pixels.size(), whole.pixels.size());
        EXPECT_EQ(whole.At(Side / 2, seamRow).kind, TruthPixel::Edge) << "the case is not one";
        EXPECT_EQ(whole.At(Side / 2, below ? seamRow - 1 : seamRow + 1).kind, TruthPixel::Interior);
        for (int x = 0; x < Side; ++x)
            EXPECT_EQ(parts.At(x, seamRow).kind, whole.At(x, seamRow).kind) << "column " << x;
    }
}

TEST(TruthCastInParts, CountsItsPartsAndGivesNothingBeforeItIsDone) {
    TruthCast cast;
    EXPECT_FALSE(cast.Started());
    EXPECT_EQ(cast.PartsDone(), 0);
    EXPECT_FALSE(cast.CastNextPart());
    cast.Start(TwoTriangles(), ProgramTruthView(64, 48, 16), false);
    EXPECT_EQ(cast.PartsDone(), 0);
    EXPECT_EQ(cast.Take().pixels.size(), 0u) << "a truth before the parts were cast";
    EXPECT_TRUE(cast.Started());
    EXPECT_TRUE(cast.CastNextPart());
    EXPECT_EQ(cast.PartsDone(), 1);
    EXPECT_TRUE(cast.CastNextPart());
    EXPECT_FALSE(cast.CastNextPart());
    EXPECT_TRUE(cast.Done());
    EXPECT_EQ(cast.Take().pixels.size(), 64u * 48u);
    EXPECT_FALSE(cast.Started()) << "taken, the cast is over";
}

// A cast dropped while its threads run: they finish on their own inputs, and a new cast
// started meanwhile gives its own truth.
TEST(TruthCastInParts, ADroppedCastLeavesTheNextOneAlone) {
    TruthCast cast;
    cast.Start(TwoTriangles(), ProgramTruthView(200, 150, 64), true);
    cast.Abandon();
    EXPECT_FALSE(cast.Started());
    TruthScene other = TwoTriangles();
    other.lights.resize(1);
    const TruthView view = ProgramTruthView(50, 40, 16);
    cast.Start(other, view, true);
    for (int i = 0; i < 60000 && !cast.Done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const ShadowTruth truth = cast.Take();
    EXPECT_EQ(truth.width, 50);
    EXPECT_EQ(truth.lightCount, 1);
}

}  // namespace
