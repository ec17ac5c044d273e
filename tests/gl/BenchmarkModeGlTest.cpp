// The benchmark mode in a real scene: its frames move (the passes are rendered anew each
// frame, not kept), and its split of the frame into the shadow part and the camera view
// charges each part's work to that part.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/BenchmarkMode.h"
#include "app/CommandLine.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// One CSV line's fields; a quoted field may hold commas and doubled quotes.
std::vector<std::string> CsvFields(const std::string& line) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            fields.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// The rows of a CSV file with a header line, each by its column names.
std::vector<std::map<std::string, std::string>> ReadRows(const std::string& path) {
    std::ifstream file(path);
    std::string line;
    std::vector<std::map<std::string, std::string>> rows;
    if (!std::getline(file, line)) return rows;
    const std::vector<std::string> names = CsvFields(line);
    while (std::getline(file, line)) {
        const std::vector<std::string> fields = CsvFields(line);
        std::map<std::string, std::string> row;
        for (std::size_t i = 0; i < names.size() && i < fields.size(); ++i)
            row[names[i]] = fields[i];
        rows.push_back(row);
    }
    return rows;
}

double Number(const std::map<std::string, std::string>& row, const std::string& column) {
    const auto found = row.find(column);
    return found == row.end() ? -1 : std::stod(found->second);
}

class BenchmarkModeTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
        windowHandle = window_;
    }
    void TearDown() override {
        windowHandle = nullptr;
        SceneTest::TearDown();
    }

    testing_support::MessageRecorder messages_;
};

// Two frames of a cell one frame apart: the spin has moved the objects, so the passes
// render the shadow textures again and they differ.
TEST_F(BenchmarkModeTest, EachFrameStepsTheSpinAndRendersThePassesAnew) {
    std::string why;
    ASSERT_TRUE(BeginBenchmarkCell(scene, {RoomTexturesTechnique, 2, 128}, why)) << why;
    DrawBenchmarkFrame(scene, RoomTexturesTechnique, 0, nullptr);
    glFinish();
    const std::vector<unsigned char> first = testing_support::ReadShadowTextures(scene);
    DrawBenchmarkFrame(scene, RoomTexturesTechnique, 1, nullptr);
    glFinish();
    const std::vector<unsigned char> second = testing_support::ReadShadowTextures(scene);
    ASSERT_EQ(first.size(), second.size());
    EXPECT_NE(first, second) << "the second frame's shadows are the first's";
    // The same frame drawn again is the same picture: the frames depend on their number alone.
    DrawBenchmarkFrame(scene, RoomTexturesTechnique, 0, nullptr);
    glFinish();
    EXPECT_EQ(testing_support::ReadShadowTextures(scene), first);
}

// Without lights the shadow part has nothing to render (the textures stay white): it must come
// out next to nothing, and the camera view most of the frame, whose other parts are its head
// and the swap. With lights the shadow part has work.
TEST_F(BenchmarkModeTest, ChargesEachPartsWorkToThatPart) {
    CommandLine line;
    std::string error;
    const char* const argv[] = {"varonel", "--bench",   "--frames", "15", "--bench-seconds",
                                "0",       "--lights", "0,2",      "--csv", "rows.csv"};
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(std::size(argv)), argv, line, error)) << error;
    ASSERT_EQ(RunBenchmark(scene, line), 0);

    const auto rows = ReadRows("rows.csv");
    ASSERT_EQ(rows.size(), 2u);
    const auto& dark = rows[0];
    EXPECT_EQ(dark.at("lights"), "0");
    const double frame = Number(dark, "p50_ms"), shadow = Number(dark, "shadow_ms"),
                 camera = Number(dark, "camera_ms");
    EXPECT_LT(shadow, 0.2 * camera) << "shadow " << shadow << " ms, camera " << camera << " ms";
    EXPECT_GT(camera, 0.4 * frame) << "camera " << camera << " ms of a " << frame << " ms frame";
    EXPECT_LT(camera, 1.5 * frame) << "camera " << camera << " ms of a " << frame << " ms frame";
    const auto& lit = rows[1];
    EXPECT_EQ(lit.at("lights"), "2");
    EXPECT_GT(Number(lit, "shadow_ms"), 0);
}

}  // namespace
