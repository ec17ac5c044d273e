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
#include "scene/truth/ShadowTruth.h"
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

// Reads, at each mark, the shadow textures and the window's back buffer, so a test sees what
// each part of a frame changed.
class WorkBetweenMarks final : public FrameMarks {
public:
    explicit WorkBetweenMarks(Scene& scene) : scene_(scene) {}
    void Begin(FramePart part) override {
        order.push_back(part == FramePart::Shadows ? "begin shadows" : "begin camera");
        Read(textures_, picture_);
    }
    void End(FramePart part) override {
        order.push_back(part == FramePart::Shadows ? "end shadows" : "end camera");
        std::vector<unsigned char> textures, picture;
        Read(textures, picture);
        Changes& changes = part == FramePart::Shadows ? shadows : camera;
        changes.textures = textures != textures_;
        changes.picture = picture != picture_;
    }

    struct Changes {
        bool textures = false, picture = false;
    };
    Changes shadows, camera;
    std::vector<std::string> order;

private:
    void Read(std::vector<unsigned char>& textures, std::vector<unsigned char>& picture) {
        glFinish();
        textures = testing_support::ReadShadowTextures(scene_);
        picture.assign(static_cast<std::size_t>(scene_.viewWidth) * scene_.viewHeight * 4, 0);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, scene_.viewWidth, scene_.viewHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     picture.data());
    }

    Scene& scene_;
    std::vector<unsigned char> textures_, picture_;
};

// Each part's work falls between that part's marks: the shadow part renders the shadow
// textures (only when there are lights), the camera part draws the window's picture and
// leaves the textures alone. The frame after the first, so the spin has moved the shadows.
TEST_F(BenchmarkModeTest, ChargesEachPartsWorkToThatPart) {
    const struct {
        int lights;
        bool shadowsRendered;
    } cases[] = {{0, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights");
        std::string why;
        ASSERT_TRUE(BeginBenchmarkCell(scene, {RoomTexturesTechnique, c.lights, 128}, why))
            << why;
        DrawBenchmarkFrame(scene, RoomTexturesTechnique, 0, nullptr);
        WorkBetweenMarks marks(scene);
        DrawBenchmarkFrame(scene, RoomTexturesTechnique, 1, &marks);
        EXPECT_EQ(marks.order, (std::vector<std::string>{"begin shadows", "end shadows",
                                                         "begin camera", "end camera"}));
        EXPECT_EQ(marks.shadows.textures, c.shadowsRendered);
        EXPECT_FALSE(marks.camera.textures) << "the camera view changed the shadow textures";
        EXPECT_TRUE(marks.camera.picture) << "the camera view drew nothing";
    }
}

// The benchmark's CSV: a row for each cell, in the order asked, each with its parts' times
// and its held frame against the ray cast. The room's textures show the truth's level in
// every compared pixel; the cube maps are another technique, close to it but not on it.
TEST_F(BenchmarkModeTest, WritesARowForEachCellWithItsPartsTimesAndItsTruth) {
    CommandLine line;
    std::string error;
    const char* const argv[] = {"varonel",   "--bench",         "--frames", "5",
                                "--bench-seconds", "0",         "--lights", "0,2",
                                "--technique", "textures,cube", "--csv",    "rows.csv"};
    ASSERT_TRUE(ParseCommandLine(static_cast<int>(std::size(argv)), argv, line, error)) << error;
    ASSERT_EQ(RunBenchmark(scene, line), 0);

    const auto rows = ReadRows("rows.csv");
    ASSERT_EQ(rows.size(), 4u);
    const struct {
        const char* technique;
        const char* lights;
        double leastError, mostError;
    } expected[] = {{"textures", "0", 0, 0},
                    {"textures", "2", 0, 0},
                    {"cube", "0", 0, 0},
                    {"cube", "2", 1e-5, 0.02}};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        SCOPED_TRACE(row.at("technique") + ", " + row.at("lights") + " lights");
        EXPECT_EQ(row.at("technique"), expected[i].technique);
        EXPECT_EQ(row.at("lights"), expected[i].lights);
        EXPECT_EQ(row.at("frames"), "5");
        EXPECT_GT(Number(row, "p50_ms"), 0);
        EXPECT_GE(Number(row, "shadow_ms"), 0);
        EXPECT_GT(Number(row, "camera_ms"), 0);
        const double truth = Number(row, "truth_error");
        EXPECT_GE(truth, expected[i].leastError);
        EXPECT_LE(truth, expected[i].mostError);
        EXPECT_GE(Number(row, "truth_error_shadowed"), truth);
    }
}

// The held frame's truth measures the picture that frame draws: a shadow texture kept from
// another frame (here the one the cell's timed frames drew last, the spin elsewhere) is off
// the truth, and the cast, kept for the next technique's cell, is that frame's.
TEST_F(BenchmarkModeTest, TheTruthIsTheHeldFramesAndItsCastIsKept) {
    std::string why;
    const BenchmarkCell cell{RoomTexturesTechnique, 2, 128};
    ASSERT_TRUE(BeginBenchmarkCell(scene, cell, why)) << why;
    BenchmarkTruths truths;
    const std::optional<TruthComparison> held = MeasureBenchmarkTruth(scene, cell, truths);
    ASSERT_TRUE(held);
    EXPECT_GT(held->compared, 0);
    EXPECT_EQ(held->mismatched, 0);
    ASSERT_EQ(truths.size(), 1u);
    EXPECT_EQ(truths.begin()->second.lightCount, 2);

    // The truth of frame 0's placements under the held frame's key: the held frame is off it.
    BenchmarkTruths stale;
    DrawBenchmarkFrame(scene, RoomTexturesTechnique, 0, nullptr);
    stale[truths.begin()->first] =
        CastShadowTruth(scene, ProgramTruthView(scene.viewWidth, scene.viewHeight, 128));
    const std::optional<TruthComparison> off = MeasureBenchmarkTruth(scene, cell, stale);
    ASSERT_TRUE(off);
    EXPECT_GT(off->Error(), 0.005);

    // Told to stop while the rays are cast: no figure.
    BenchmarkTruths none;
    EXPECT_FALSE(MeasureBenchmarkTruth(scene, cell, none, [] { return false; }));
}

}  // namespace
