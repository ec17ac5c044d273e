#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BenchmarkMode.h"
#include "app/CommandLine.h"

namespace {

TEST(BenchmarkCells, TechniquesThenLightsThenSizesWithTheStartValuesForWhatIsNotNamed) {
    CommandLine line;
    EXPECT_EQ(BenchmarkCells(line).size(), 1u);
    EXPECT_EQ(BenchmarkCells(line)[0].lights, 2);
    EXPECT_EQ(BenchmarkCells(line)[0].size, 128);

    line.lights = {1, 10};
    line.sizes = {16, 512};
    line.techniques = {RoomTexturesTechnique, CubeMapsTechnique};
    const std::vector<BenchmarkCell> cells = BenchmarkCells(line);
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[1].technique, RoomTexturesTechnique);
    EXPECT_EQ(cells[1].lights, 1);
    EXPECT_EQ(cells[1].size, 512);
    EXPECT_EQ(cells[2].lights, 10);
    EXPECT_EQ(cells[4].technique, CubeMapsTechnique);
    EXPECT_EQ(cells[4].lights, 1);
    EXPECT_EQ(cells[4].size, 16);
}

TEST(BenchmarkRowText, QuotesTextWithCommasOrQuotesAndRoundsTheFigures) {
    BenchmarkRow row;
    row.platform = "linux";
    row.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)";
    row.threads = "2";
    row.cell = {CubeMapsPcfTechnique, 10, 512};
    row.frames = 30;
    row.p50 = 1.23456;
    row.p90 = 2;
    row.p99 = 3.0005;
    row.shadow = 0.5;
    row.camera = 0.25;
    row.p999 = 3.5;
    row.max = 4.25;
    row.stability = 1.0625;
    row.width = 800;
    row.height = 600;
    row.renderedSize = 256;
    EXPECT_EQ(BenchmarkRowText(row),
              "linux,\"llvmpipe (LLVM 15.0.6, 256 bits)\",2,cube-pcf,10,512,30,1.235,2.000,"
              "3.001,0.500,0.250,3.500,4.250,1.062,800,600,256,,\n");
    BenchmarkRow measured = row;
    measured.truthError = 0.0123456;
    measured.truthErrorShadowed = 0;
    EXPECT_EQ(BenchmarkRowText(measured),
              "linux,\"llvmpipe (LLVM 15.0.6, 256 bits)\",2,cube-pcf,10,512,30,1.235,2.000,"
              "3.001,0.500,0.250,3.500,4.250,1.062,800,600,256,0.01235,0.00000\n");
    BenchmarkRow quoted = row;
    quoted.renderer.replace(0, std::string::npos, R"(say "GPU")");
    EXPECT_NE(BenchmarkRowText(quoted).find(R"(,"say ""GPU""",)"), std::string::npos);
    // The columns of old in their old places; the new ones after them.
    EXPECT_EQ(BenchmarkHeader(),
              "platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,"
              "shadow_ms,camera_ms,p999_ms,max_ms,stability,width,height,rendered_size,"
              "truth_error,truth_error_shadowed\n");
}

// 1000 frames of 1 to 1000 ms: quantiles by linear interpolation between neighbours (the
// p-quantile lies at p x 999 among the sorted frames), the slowest frame, and the stability of
// five slices of 200 frames in the order drawn.
TEST(MeasureFrames, QuantilesTheSlowestFrameAndTheStabilityOfFiveSlices) {
    std::vector<double> rising;
    for (int ms = 1; ms <= 1000; ++ms) rising.push_back(ms);
    const FrameFigures figures = MeasureFrames(rising);
    EXPECT_DOUBLE_EQ(figures.p50, 500.5);
    EXPECT_DOUBLE_EQ(figures.p90, 900.1);
    EXPECT_DOUBLE_EQ(figures.p99, 990.01);
    EXPECT_NEAR(figures.p999, 999.001, 1e-9);
    EXPECT_DOUBLE_EQ(figures.max, 1000);
    // The slices' medians are 100.5, 300.5, ..., 900.5.
    EXPECT_DOUBLE_EQ(figures.stability, 900.5 / 100.5);

    // The same frames dealt round the slices: every slice holds the same spread, so the
    // quantiles stay and the cell is steady.
    std::vector<double> dealt;
    for (int slice = 0; slice < 5; ++slice)
        for (int ms = slice + 1; ms <= 1000; ms += 5) dealt.push_back(ms);
    const FrameFigures steady = MeasureFrames(dealt);
    EXPECT_DOUBLE_EQ(steady.p50, 500.5);
    EXPECT_DOUBLE_EQ(steady.p90, 900.1);
    EXPECT_DOUBLE_EQ(steady.max, 1000);
    EXPECT_DOUBLE_EQ(steady.stability, 502.5 / 498.5);
}

struct StabilityCase {
    const char* name;
    std::vector<double> frames;
    double stability;
};

class StabilityTest : public ::testing::TestWithParam<StabilityCase> {};

TEST_P(StabilityTest, IsTheSlowestSlicesMedianOverTheFastests) {
    EXPECT_DOUBLE_EQ(MeasureFrames(GetParam().frames).stability, GetParam().stability);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StabilityTest,
    ::testing::Values(
        // Seven frames: slices of 2, 2, 1, 1, 1 (medians 1.5, 3, 10, 2, 2).
        StabilityCase{"SlicesOfUnequalCount", {1, 2, 3, 3, 10, 2, 2}, 10 / 1.5},
        // One slow frame in a slice of three does not move its median.
        StabilityCase{"OneSpikeInASlice", {4, 4, 4, 4, 4, 4, 4, 40, 4, 4, 4, 4, 4, 4, 4}, 1},
        StabilityCase{"FewerFramesThanSlices", {2, 6, 3}, 3},
        StabilityCase{"OneFrame", {5}, 1},
        StabilityCase{"NoFrames", {}, 1},
        StabilityCase{"AFastestSliceOfZero", {0, 0, 1, 1, 1}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// What a person reads: a line a cell as it ends, and the table of all at the end, with the
// frames a second the median gives.
TEST(BenchmarkProgress, ALineACellAndATableOfAll) {
    BenchmarkRow first;
    first.cell = {RoomTexturesTechnique, 2, 128};
    first.p50 = 4.0;
    first.p99 = 5.25;
    BenchmarkRow second;
    second.cell = {CubeMapsPcfTechnique, 1, 512};
    second.p50 = 12.5;
    second.p99 = 20;
    EXPECT_EQ(BenchmarkProgressLine(1, 12, first),
              "cell 1 of 12: textures, 2 lights, S = 128: median 4.000 ms, 250.0 frames a "
              "second, p99 5.250 ms\n");
    EXPECT_EQ(BenchmarkProgressLine(12, 12, second),
              "cell 12 of 12: cube-pcf, 1 light, S = 512: median 12.500 ms, 80.0 frames a "
              "second, p99 20.000 ms\n");
    EXPECT_EQ(BenchmarkTable({first, second}),
              "technique  lights  size  median ms  frames/s    p99 ms\n"
              "textures        2   128      4.000     250.0     5.250\n"
              "cube-pcf        1   512     12.500      80.0    20.000\n");
    BenchmarkRow none;  // a cell with no frame measured says 0 frames a second
    EXPECT_NE(BenchmarkProgressLine(1, 1, none).find("median 0.000 ms, 0.0 frames a second"),
              std::string::npos);
    EXPECT_EQ(BenchmarkTitle(3, 12, second.cell),
              "Varonel - benchmark, cell 3 of 12: cube-pcf, 1 light, S = 512");
}

TEST(BenchmarkCellList, NamesTheCellsByTheirNumbersWithRunsJoined) {
    EXPECT_EQ(BenchmarkCellList({3}, 12), "cell 3 of 12");
    EXPECT_EQ(BenchmarkCellList({3, 4}, 12), "cells 3 to 4 of 12");
    EXPECT_EQ(BenchmarkCellList({3, 5}, 12), "cells 3 and 5 of 12");
    EXPECT_EQ(BenchmarkCellList({1, 3, 4, 5, 9}, 12), "cells 1, 3 to 5 and 9 of 12");
    EXPECT_EQ(BenchmarkCellList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12), "cells 1 to 12 of 12");
}

}  // namespace
