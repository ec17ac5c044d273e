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
    const BenchmarkRow row{std::string("linux"), std::string("llvmpipe (LLVM 15.0.6, 256 bits)"),
                           std::string("2"),     {CubeMapsPcfTechnique, 10, 512},
                           30,                   1.23456,
                           2,                    3.0005,
                           0.5,                  0.25};
    EXPECT_EQ(BenchmarkRowText(row),
              "linux,\"llvmpipe (LLVM 15.0.6, 256 bits)\",2,cube-pcf,10,512,30,1.235,2.000,"
              "3.001,0.500,0.250\n");
    BenchmarkRow quoted = row;
    quoted.renderer.replace(0, std::string::npos, R"(say "GPU")");
    EXPECT_NE(BenchmarkRowText(quoted).find(R"(,"say ""GPU""",)"), std::string::npos);
    EXPECT_EQ(BenchmarkHeader(),
              "platform,renderer,threads,technique,lights,size,frames,p50_ms,p90_ms,p99_ms,"
              "shadow_ms,camera_ms\n");
}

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

}  // namespace
