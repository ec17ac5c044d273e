// The program's frame against the ray-cast truth while the casters spin: every interior room
// pixel must show the level of the lights the casters hide from it in that frame's own
// placements, read from the frame and the same frame with every caster hidden. The truth
// shares no code with the shadow passes, so a fault in them, or in the darkening they apply,
// shows here; so do the two faults planted below, which the truth's margin must not hide: a
// shadow texture kept from an earlier frame while the casters turn, and one light's shadow
// shifted by one texel on one wall.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/ShadowFrame.h"
#include "scene/frame/FrameInput.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/truth/ShadowTruth.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

// The frame benchmark's lights (bench/BenchWindow.h), whose first n its cells use.
const std::vector<Vec3> benchLights = {
    {2.0f, 2.0f, 5.0f}, {1.0f, 3.0f, 4.5f}, {3.0f, 1.0f, 5.5f}, {1.0f, 1.0f, 6.0f},
    {3.0f, 3.0f, 4.5f}, {0.5f, 2.0f, 5.0f}, {3.5f, 2.0f, 5.5f}, {2.0f, 0.5f, 6.0f},
    {2.0f, 3.5f, 4.5f}, {2.5f, 2.5f, 5.0f},
};

std::vector<Vec3> BenchLights(int count) {
    return {benchLights.begin(), benchLights.begin() + count};
}

// The frame's shadows as the truth sees them, the counts of compared pixels at each level
// printed so that a run shows what the check covered.
struct Checked {
    TruthComparison comparison;
    std::vector<long> atLevel;  // compared pixels by the truth's level m

    long Shadowed() const {
        long shadowed = 0;
        for (std::size_t m = 1; m < atLevel.size(); ++m) shadowed += atLevel[m];
        return shadowed;
    }
};

Checked Compare(const ShadowTruth& truth, const std::vector<unsigned char>& shot,
                const std::vector<unsigned char>& empty, const std::string& label) {
    Checked checked;
    checked.comparison = CompareWithTruth(truth, shot.data(), empty.data());
    checked.atLevel.assign(truth.lightCount + 1, 0);
    for (std::size_t i = 0; i < truth.pixels.size(); ++i)
        if (truth.pixels[i].kind == TruthPixel::Interior &&
            CompareTruthPixel(truth.pixels[i], truth.lightCount, &shot[3 * i], &empty[3 * i]) >= 0)
            ++checked.atLevel[truth.pixels[i].shaded];
    std::string levels;
    for (long count : checked.atLevel) levels.append(" ").append(std::to_string(count));
    const TruthComparison& c = checked.comparison;
    std::printf("[ measure  ] %s (spin %.1f, %.1f): interior %ld, dark %ld, compared %ld, "
                "mismatched %ld (%.5f %%; of %ld shadowed %ld, %.5f %%), worst offset %.3f "
                "levels; compared per level:%s\n",
                label.c_str(), spinAngleX, spinAngleY, c.interior, c.dark, c.compared,
                c.mismatched, 100 * c.Error(), c.shadowed, c.shadowedMismatched,
                100 * c.ShadowedError(), c.worstOffset, levels.c_str());
    // With VARONEL_TRUTH_MAPS naming a folder, each check leaves its error map there.
    if (const char* folder = std::getenv("VARONEL_TRUTH_MAPS"))
        WriteTruthErrorMap(std::string(folder) + "/" + label + ".ppm", truth, shot.data(),
                           empty.data());
    return checked;
}

// The frames drawn as the program draws them, with the spin on unless a test holds it.
class TruthFrames : public testing_support::SceneTest {
protected:
    TruthFrames() : trace_("VARONEL_TRACE", nullptr) {}

    std::vector<unsigned char> Frame() { return testing_support::DrawAndReadFrame(scene); }

    // The empty room: the frame with every caster hidden, drawn twice with the spin held (the
    // first frame after a change renders the textures again, white), then shown again.
    std::vector<unsigned char> EmptyFrame() {
        const int spinning = spinEnabled;
        spinEnabled = 0;
        float shown[ObjectCount];
        for (int i = 0; i < ObjectCount; ++i) {
            shown[i] = objectPlacements[i].visible;
            objectPlacements[i].visible = 0;
        }
        Frame();
        std::vector<unsigned char> rgb = Frame();
        for (int i = 0; i < ObjectCount; ++i) objectPlacements[i].visible = shown[i];
        spinEnabled = spinning;
        return rgb;
    }

    // The truth for the placements the last frame drew.
    ShadowTruth Truth() {
        return CastShadowTruth(scene,
                               ProgramTruthView(screenWidth, screenHeight,
                                                ShadowPassSide(shadowTextureSize, scene.viewWidth,
                                                               scene.viewHeight)));
    }

    // The camera view again over the shadow textures as they are, the spin not turned.
    std::vector<unsigned char> CameraViewAlone() {
        const View views[] = {scene.WholeView()};
        scene.DrawViews(FrameInput(), views, *scene.casters, FramePasses::CameraViewOnly);
        return ReadBack();
    }

    // The whole back buffer, as DrawAndReadFrame reads it.
    static std::vector<unsigned char> ReadBack() {
        glFinish();
        std::vector<unsigned char> rgb(static_cast<std::size_t>(screenWidth) * screenHeight * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, screenWidth, screenHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        return rgb;
    }

    testing_support::ScopedEnvironment trace_;
};

struct TruthCase {
    const char* name;
    std::vector<Vec3> lights;  // empty: the start lights
    int textureSize;
    float spinX, spinY;            // the spin angles at the start
    float spinSpeedX, spinSpeedY;  // degrees a second
    bool wireframe = false;        // P: the truth then tells only what no outline reaches
};

const TruthCase truthCases[] = {
    {"StartFrame", {}, 128, 0, 0, 0, 90},
    {"FiveLightsAt512",
     {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f}, {1, 2.5f, 1.8f}},
     512, 0, 0, 0, 90},
    {"TurnedCastersTenLightsAt64",
     {{0.5f, 0.5f, 5}, {0.47f, 0.5f, 5}, {2, 3.5f, 3.5f}, {3.5f, 2.2f, 4.5f}, {1, 2.5f, 1.8f},
      {2, 2, 6}, {3, 3.6f, 1}, {0.4f, 3.6f, 0.6f}, {3.6f, 3.6f, 3.6f}, {2.6f, 1.8f, 3.2f}},
     64, 30, 50, 40, 90},
    {"BenchTwoLightsAt128", BenchLights(2), 128, 0, 20, 0, 90},
    {"BenchTenLightsAt512", BenchLights(10), 512, 0, 20, 0, 90},
    {"WireframeBenchTwoLightsAt128", BenchLights(2), 128, 0, 20, 0, 90, true},
};

void PrintTo(const TruthCase& c, std::ostream* out) { *out << c.name; }

class ShadowTruthGlTest : public TruthFrames, public testing::WithParamInterface<TruthCase> {
protected:
    void SetUp() override {
        TruthFrames::SetUp();
        if (HasFatalFailure()) return;
        const TruthCase& c = GetParam();
        spinEnabled = 1;
        spinAngleX = c.spinX;
        spinAngleY = c.spinY;
        spinSpeedX = c.spinSpeedX;
        spinSpeedY = c.spinSpeedY;
        shadowTextureSize = c.textureSize;
        if (!c.lights.empty()) SetLights(c.lights);
        CreateScene();
        scene.wireframeOn = c.wireframe ? 1 : 0;
    }
};

// Two frames, each the one after the ray cast of the one before (which lets the spin turn the
// casters far), each against the truth of its own placements.
TEST_P(ShadowTruthGlTest, EveryInteriorRoomPixelShowsTheRayCastLevelWhileTheCastersSpin) {
    const std::vector<unsigned char> empty = EmptyFrame();
    Frame();
    for (int check = 0; check < 2; ++check) {
        const float before = spinAngleY;
        const std::vector<unsigned char> shot = Frame();
        EXPECT_NE(spinAngleY, before) << "the frame did not turn the casters";
        const ShadowTruth truth = Truth();
        ASSERT_EQ(truth.lightCount, lightCount);
        const Checked checked =
            Compare(truth, shot, empty, std::string(GetParam().name) + "-" + std::to_string(check));
        EXPECT_GT(checked.comparison.compared, 100000);
        EXPECT_GT(checked.atLevel[0], 10000);
        if (GetParam().wireframe)
            EXPECT_EQ(checked.Shadowed(), 0) << "the outlines' shadows told";
        else
            EXPECT_GT(checked.Shadowed(), 10000);
        EXPECT_EQ(checked.comparison.mismatched, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, ShadowTruthGlTest, testing::ValuesIn(truthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program's casters, except that in the passes from one light onto one surface the
// projection moves by one texel along the square's x (its texture's s): that light's shadow
// on that surface lands one texel over, and nothing else changes. A pass is known by its
// modelview matrix, gluLookAt's from the light along the surface frame's forward.
class ShiftedShadow final : public CasterDrawing {
public:
    ShiftedShadow(const CasterDrawing& casters, Vec3 light, RoomSurface surface, int side)
        : casters_(casters), light_(light),
          forward_(MakeSurfaceFrame(roomSurfaces[surface]).forward), side_(side) {}

    void Draw(const SceneData& scene, const ViewVolume* view = nullptr) const override {
        if (!InThePass()) {
            casters_.Draw(scene, view);
            return;
        }
        GLfloat projection[16];
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glTranslatef(2.0f / static_cast<float>(side_), 0, 0);  // one pixel of the viewport
        glMultMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        casters_.Draw(scene, view);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection);
        glMatrixMode(GL_MODELVIEW);
        ++shifted;
    }
    bool Bounds(const ViewVolume& view, DrawnCasters& drawn) const override {
        return casters_.Bounds(view, drawn);
    }

    mutable int shifted = 0;  // the passes drawn shifted

private:
    bool InThePass() const {
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        // The rotation's rows are side, up and -forward; the eye is -R^T t.
        const Vec3 forward = {-m[2], -m[6], -m[10]};
        Vec3 eye;
        float* e[3] = {&eye.x, &eye.y, &eye.z};
        for (int c = 0; c < 3; ++c)
            *e[c] = -(m[4 * c] * m[12] + m[4 * c + 1] * m[13] + m[4 * c + 2] * m[14]);
        const Vec3 gap = eye - light_;
        return Length(gap) < 1e-3f &&
               forward.x * forward_.x + forward.y * forward_.y + forward.z * forward_.z > 0.9999f;
    }

    const CasterDrawing& casters_;
    Vec3 light_;
    Vec3 forward_;
    int side_;
};

enum class Fault {
    // The floor's texture as an earlier frame left it, the casters turned 40 degrees since.
    StaleFloor,
    // The same, the casters raised 0.3 units since (and turned on a little).
    StaleFloorAfterAMove,
    // Light 0's shadow one texel over on the back wall.
    ShiftedShadow,
};

struct FaultCase {
    const char* name;
    Fault fault;
    int lights;  // the benchmark's first ones
    int textureSize;
    long fewestMismatched;  // of the compared pixels, at least
    bool wireframe = false;
};

// The bounds lie at about a third of what the planted faults gave (the test prints it): 8,700,
// 690, 450, 100 and 1,400 mismatched pixels, where a margin of the 4 x 4 texels around each
// point sees none of the shifted shadow. In wireframe the truth tells only lit pixels clear of the
// casters' groups of triangles: a turn alone keeps the outlines within them, and a shift of
// one texel too, so there the casters move.
const FaultCase faultCases[] = {
    {"StaleFloorTwoLightsAt128", Fault::StaleFloor, 2, 128, 3000},
    {"StaleFloorTenLightsAt512", Fault::StaleFloor, 10, 512, 200},
    {"ShiftedShadowTwoLightsAt128", Fault::ShiftedShadow, 2, 128, 150},
    {"ShiftedShadowTenLightsAt512", Fault::ShiftedShadow, 10, 512, 30},
    {"StaleFloorInWireframeTwoLightsAt128", Fault::StaleFloorAfterAMove, 2, 128, 400, true},
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class ShadowTruthFaultGlTest : public TruthFrames, public testing::WithParamInterface<FaultCase> {
protected:
    void SetUp() override {
        TruthFrames::SetUp();
        if (HasFatalFailure()) return;
        const FaultCase& c = GetParam();
        spinEnabled = 1;
        shadowTextureSize = c.textureSize;
        SetLights(BenchLights(c.lights));
        CreateScene();
        scene.wireframeOn = c.wireframe ? 1 : 0;
    }

    // The floor's shadow texture, as many bytes as it holds.
    std::vector<unsigned char> FloorTexture() {
        const int side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
        std::vector<unsigned char> texels(static_cast<std::size_t>(side) * side * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, scene.roomTextures->textures[ShadowedSurfaces[Floor].shadowTexture]);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        return texels;
    }

    void PutFloorTexture(const std::vector<unsigned char>& texels) {
        const int side = ShadowPassSide(shadowTextureSize, scene.viewWidth, scene.viewHeight);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glBindTexture(GL_TEXTURE_2D, scene.roomTextures->textures[ShadowedSurfaces[Floor].shadowTexture]);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    }
};

// The program's frame, drawn while the casters spin, matches the truth; the same frame with
// the fault planted does not.
TEST_P(ShadowTruthFaultGlTest, TheTruthSeesThePlantedFault) {
    const FaultCase& c = GetParam();
    ASSERT_EQ(ShadowedSurfaces[Floor].surface, Floor);
    const std::vector<unsigned char> empty = EmptyFrame();
    Frame();
    const std::vector<unsigned char> earlierFloor = FloorTexture();
    if (c.fault == Fault::StaleFloorAfterAMove) {
        for (ObjectPlacement& object : objectPlacements) object.y += 0.3f;
    } else {
        spinAngleY += 40;  // and the frame's head turns them on
    }
    const std::vector<unsigned char> shot = Frame();
    const ShadowTruth truth = Truth();
    const Checked program = Compare(truth, shot, empty, std::string(c.name) + "-program");
    EXPECT_GT(c.wireframe ? program.atLevel[0] : program.Shadowed(), 10000);
    EXPECT_EQ(program.comparison.mismatched, 0);

    std::vector<unsigned char> faulty;
    if (c.fault != Fault::ShiftedShadow) {
        ASSERT_NE(FloorTexture(), earlierFloor) << "the turn left the floor's shadows as they were";
        PutFloorTexture(earlierFloor);
        faulty = CameraViewAlone();
    } else {
        spinEnabled = 0;  // the placements the truth was cast for
        const ShiftedShadow shifted(*scene.casters, benchLights[0], BackWall,
                                    ShadowPassSide(shadowTextureSize, scene.viewWidth,
                                                   scene.viewHeight));
        scene.DrawFrame(shifted, FramePasses::All);
        faulty = ReadBack();
        ASSERT_GT(shifted.shifted, 0) << "no pass from light 0 onto the back wall";
    }
    const Checked planted = Compare(truth, faulty, empty, std::string(c.name) + "-planted");
    EXPECT_GE(planted.comparison.mismatched, c.fewestMismatched);
    // In wireframe only lit pixels are told.
    if (!c.wireframe) {
        EXPECT_GT(planted.comparison.shadowedMismatched, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ShadowTruthFaultGlTest, testing::ValuesIn(faultCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
