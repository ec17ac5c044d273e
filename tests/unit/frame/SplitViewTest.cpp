// The split view's geometry: which technique the right half shows, where the divider stands
// and how far it moves, the halves' columns, and where each half's label goes.
#include <gtest/gtest.h>

#include "scene/frame/SplitView.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"

namespace {

TEST(SplitView, TheRightHalfShowsVsChoiceOrForTheTexturesTheCubeMapsWithPcf) {
    EXPECT_EQ(SplitRightTechnique(RoomTexturesTechnique), CubeMapsPcfTechnique);
    EXPECT_EQ(SplitRightTechnique(CubeMapsTechnique), CubeMapsTechnique);
    EXPECT_EQ(SplitRightTechnique(CubeMapsPcfTechnique), CubeMapsPcfTechnique);
}

TEST(SplitView, TheDividerMovesInTwentiethsFromOneTenthToNineTenths) {
    EXPECT_EQ(SplitSteps / 2, 10) << "the divider starts in the middle";
    const struct {
        int from, steps, to;
    } cases[] = {
        {10, 1, 11}, {10, -1, 9}, {17, 1, 18}, {18, 1, 18}, {3, -1, 2},
        {2, -1, 2},  {10, 0, 10}, {2, 100, 18}, {18, -100, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MovedDivider(c.from, c.steps), c.to) << c.from << " + " << c.steps;
}

TEST(SplitView, TheDividerColumnIsItsShareOfTheWidthRounded) {
    const struct {
        int width, twentieths, column;
    } cases[] = {
        {800, 10, 400}, {800, 2, 80}, {800, 18, 720}, {800, 11, 440},
        {1024, 3, 154},  // 153.6
        {1001, 10, 501},  // 500.5 rounds away from zero
        {0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DividerColumn(c.width, c.twentieths), c.column) << c.width << ", " << c.twentieths;
}

// Both halves are the whole view, its projection and camera, cut to columns that meet at the
// divider and cover the view once.
TEST(SplitView, TheHalvesShareTheViewAndSplitItsColumns) {
    View whole;
    whole.x = 0;
    whole.y = 0;
    whole.width = 1000;
    whole.height = 700;
    whole.technique = CubeMapsTechnique;
    View left, right;
    SplitHalves(whole, 7, CubeMapsTechnique, left, right);
    for (const View* half : {&left, &right}) {
        EXPECT_EQ(half->x, 0);
        EXPECT_EQ(half->width, 1000);
        EXPECT_EQ(half->height, 700);
        EXPECT_TRUE(half->Clipped());
    }
    EXPECT_EQ(left.technique, RoomTexturesTechnique);
    EXPECT_EQ(right.technique, CubeMapsTechnique);
    EXPECT_EQ(left.clipX, 0);
    EXPECT_EQ(left.clipWidth, 350);
    EXPECT_EQ(right.clipX, 350);
    EXPECT_EQ(right.clipWidth, 650);
    EXPECT_FALSE(whole.Clipped());
}

// Columns of 11 units; an 800-unit text space has 72. The top row's statistics end at column
// 26 here ("Anuloid" from column 15 and a space).
TEST(SplitView, LabelsStandBesideTheDividerOnTheTopRowWhereTheStatisticsLeaveRoom) {
    const struct {
        const char* name;
        double divider;
        int left, right;
        SplitLabels labels;
    } cases[] = {
        // 400 / 11 = 36.4: the left label ends at column 35 (its last character in 34), the
        // right one starts at 38.
        {"in the middle", 400, 8, 13, {0, 27, 38}},
        {"just clear of the statistics", 440, 8, 13, {0, 31, 41}},
        {"too close to the statistics", 320, 8, 13, {LabelRowBelow, 20, 31}},
        {"at one tenth, the left label from column 0", 80, 8, 13, {LabelRowBelow, 0, 9}},
        {"at nine tenths, the right label kept inside", 720, 8, 13, {0, 56, 59}},
    };
    for (const auto& c : cases) {
        const SplitLabels labels = PlaceSplitLabels(c.divider, 72, c.left, c.right, 26);
        EXPECT_EQ(labels.row, c.labels.row) << c.name;
        EXPECT_EQ(labels.leftColumn, c.labels.leftColumn) << c.name;
        EXPECT_EQ(labels.rightColumn, c.labels.rightColumn) << c.name;
    }
}

}  // namespace
