// The scene's lifecycle and drawing in a real GL context: building from the data files and
// from broken copies of them, releasing, the initial GL state, the projections, the shadow
// textures' pairing with the room surfaces, the light markers and the texture preview, and a
// picture of the default scene.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/CasterArrays.h"
#include "scene/CasterDrawing.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/gl/GlCapabilities.h"
#include "scene/techniques/room_textures/ShadowFramebuffers.h"
#include "state/Globals.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::MessageRecorder;
using testing_support::ScratchDirectory;

// Each test here brings a Scene up in a real GL context, changes some scene or global state, runs
// a single drawing or loading step and reads the outcome back as GL state, pixels, texture images
// or feedback values. Most begin with CreateScene(); the tests about window size and broken data
// files call scene.Create() themselves and look at loadError. Lights, language, screen size and
// texture size are globals shared with the scene, so they are set before the step that reads them.
// Checks that use Project() also depend on the matrices left current by the view just begun.
class SceneLifecycleTest : public testing_support::SceneTest {
protected:
    // The ASSERT leaves this helper alone, not the test that called it: when the removal fails,
    // the failure is recorded and the caller carries on. The path is relative, so the working
    // directory decides which data/ is changed.
    static void RemoveDataFile(const char* name) {
        ASSERT_TRUE(std::filesystem::remove(std::string("data/") + name)) << name;
    }

    // Returns the names by value, so a test can keep them across scene.Destroy() and then ask GL
    // whether they still exist. The order is the loading order that the missing-texture test
    // relies on: floor, wall and ceiling come before earth.
    std::vector<GLuint> BaseTextures() const {
        return {scene.floorTexture, scene.wallTexture, scene.ceilingTexture,
                scene.earthTexture, scene.lightTexture};
    }

    // Tests compare the whole list of recorded lines, so an unexpected extra box fails them just
    // as a missing one does. Loops that create the scene repeatedly must call Clear() before each
    // round.
    MessageRecorder messages_;
};

struct Rgb {
    int r, g, b;
};

// x and y are window coordinates with the origin at the bottom left, the same convention as
// Project(), so its results can be passed straight in. Alpha is read but dropped.
Rgb ReadPixel(int x, int y) {
    unsigned char p[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
}

// Window coordinates of a point under the current matrices and viewport.
void Project(const float p[3], double& x, double& y) {
    GLdouble model[16], projection[16], z;
    GLint viewport[4];
    // The matrices and viewport are fetched at the moment of the call, so this must run while
    // those used for drawing are still current. A later BeginOverlay() or Resize() would give
    // positions for another projection.
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z);
}

void FillTexture(GLuint texture, Rgb colour) {
    // A row is 4 * 3 = 12 bytes, a multiple of 4, so the upload needs no padding under GL's
    // initial unpack alignment of 4. Another width, say 5 texels with 15 bytes a row, would need
    // the alignment changed.
    unsigned char pixels[4 * 4 * 3];
    for (int i = 0; i < 16; ++i) {
        pixels[3 * i] = static_cast<unsigned char>(colour.r);
        pixels[3 * i + 1] = static_cast<unsigned char>(colour.g);
        pixels[3 * i + 2] = static_cast<unsigned char>(colour.b);
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL's initial minifying filter expects mipmaps, and just level 0 is supplied below; with that
    // filter the texture would be incomplete. Nearest sampling also keeps the colour exact.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

// The shadow textures' own channels: the passes may have made them one grey channel that
// samples as all three (ShadowFramebuffers::Grey), which colours need undone.
void SampleOwnChannels(const Scene& scene, GLuint texture) {
    // Without grey textures there is no swizzle to undo, and a context lacking the feature would
    // answer the parameter with a GL error.
    if (!scene.gl.hasGreyTextures) return;
    // The identity mapping: each channel samples itself. If all three channels read red instead,
    // pure green {0, 255, 0} would show as black.
    const GLint own[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteriv(GL_TEXTURE_2D, 0x8E46 /* GL_TEXTURE_SWIZZLE_RGBA */, own);
}

TEST_F(SceneLifecycleTest, CreateBuildsEverythingAndDestroyReleasesIt) {
    CreateScene();
    EXPECT_TRUE(messages_.Lines().empty());
    EXPECT_NE(scene.font, nullptr);
    EXPECT_NE(scene.camera, nullptr);
    EXPECT_NE(scene.crossModel, nullptr);
    for (FaceModel* model : scene.polyhedronModels) EXPECT_NE(model, nullptr);
    for (GLuint name : BaseTextures()) EXPECT_TRUE(glIsTexture(name));
    for (int i = 0; i < 5; ++i) {
        EXPECT_NE(scene.roomTextures->textures[i], 0u);
        // Comparing with the earlier names alone covers each pair once, 10 pairs for five
        // textures. A shared name would make two room surfaces show the same shadow.
        for (int j = 0; j < i; ++j) EXPECT_NE(scene.roomTextures->textures[i], scene.roomTextures->textures[j]);
    }
    EXPECT_EQ(scene.fps, 200);
    EXPECT_EQ(scene.lightingOn, 1);
    EXPECT_EQ(scene.wireframeOn, 0);
    EXPECT_EQ(scene.texturePreviewOn, 0);

    // Give the shadow textures images so that they are textures GL can forget.
    scene.roomTextures->RenderAll(scene, *scene.casters);
    std::vector<GLuint> names = BaseTextures();
    // The list is a copy taken before Destroy(), which clears the scene's own members; without it
    // there would be no names left to ask GL about.
    names.insert(names.end(), std::begin(scene.roomTextures->textures), std::end(scene.roomTextures->textures));
    for (GLuint name : names) EXPECT_TRUE(glIsTexture(name));

    scene.Destroy();
    for (GLuint name : names) EXPECT_FALSE(glIsTexture(name)) << name;
    EXPECT_EQ(scene.font, nullptr);
    EXPECT_EQ(scene.camera, nullptr);
    EXPECT_EQ(scene.crossModel, nullptr);
}

TEST_F(SceneLifecycleTest, InitGLSetsTheInitialState) {
    CreateScene();
    EXPECT_EQ(scene.viewWidth, 800);
    EXPECT_EQ(scene.viewHeight, 600);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    // GL lighting is off at this point although scene.lightingOn starts as 1: the flag records
    // what the user wants, and the GL switch is a separate state.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint value;
    glGetIntegerv(GL_SHADE_MODEL, &value);
    EXPECT_EQ(value, GL_SMOOTH);
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_PERSPECTIVE_CORRECTION_HINT, &value);
    EXPECT_EQ(value, GL_NICEST);
    GLfloat v[4];
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, v);
    EXPECT_FLOAT_EQ(v[0], 0.2f);
    EXPECT_FLOAT_EQ(v[3], 1);
    glGetMaterialfv(GL_FRONT, GL_SPECULAR, v);
    EXPECT_FLOAT_EQ(v[0], 0.9f);
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, v);
    EXPECT_FLOAT_EQ(v[0], 1);
    glGetMaterialfv(GL_FRONT, GL_SHININESS, v);
    EXPECT_FLOAT_EQ(v[0], 128);
    glGetFloatv(GL_CURRENT_COLOR, v);
    // Opaque white, (1, 1, 1, 1), adds up to 4.
    EXPECT_FLOAT_EQ(v[0] + v[1] + v[2] + v[3], 4);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

// In a window the first view size is the client area's, not the configured screen size.
TEST_F(SceneLifecycleTest, WindowedSceneStartsWithTheClientAreaSize) {
    fullscreen = 0;
    // The configured size differs from the 800 x 600 expected below on purpose; were they equal,
    // the test could not tell which of the two sizes the scene took.
    screenWidth = 640;
    screenHeight = 480;
    windowHandle = window_;
    scene.Create();
    // The globals are put back before the first ASSERT, because a failing ASSERT leaves the test
    // at once and would pass the windowed settings on to later tests.
    windowHandle = nullptr;
    fullscreen = 1;
    screenWidth = 800;
    screenHeight = 600;
    ASSERT_EQ(loadError, 0);
    EXPECT_EQ(scene.viewWidth, 800);
    EXPECT_EQ(scene.viewHeight, 600);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
}

struct LightSetupCase {
    int lightCount;
    // The light count held to the range 1 to 8: no lights still enable one, and 10 lights enable
    // the eight that fixed-function GL guarantees.
    int enabled;  // GL_LIGHT0 onwards
};

class InitialLightsTest : public SceneLifecycleTest, public ::testing::WithParamInterface<LightSetupCase> {};

TEST_P(InitialLightsTest, TheLightsInUseShareFullIntensity) {
    lightCount = GetParam().lightCount;
    CreateScene();
    const int m = GetParam().enabled;
    // All eight lights are inspected, the disabled ones too: their diffuse colour is expected to
    // carry the same share. With 2 lights each has 1 / 2 = 0.5, with 10 each has 1 / 8 = 0.125, so
    // the enabled ones add up to 1. Since m is at least 1, the division is defined.
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(glIsEnabled(GL_LIGHT0 + i) == GL_TRUE, i < m) << "light " << i;
        GLfloat diffuse[4];
        glGetLightfv(GL_LIGHT0 + i, GL_DIFFUSE, diffuse);
        EXPECT_FLOAT_EQ(diffuse[0], 1.0f / m) << "light " << i;
        EXPECT_FLOAT_EQ(diffuse[3], 1) << "light " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, InitialLightsTest,
                         ::testing::Values(LightSetupCase{0, 1}, LightSetupCase{2, 2},
                                           LightSetupCase{5, 5}, LightSetupCase{10, 8}),
                         [](const auto& info) {
                             // googletest accepts letters, digits and underscores in this suffix
                             // and needs it unique within the suite, so two cases with the same
                             // light count would clash.
                             return "Lights" + std::to_string(info.param.lightCount);
                         });

// What the one box for a missing data file says, in each language.
const std::string NoSuchFile = std::string("(") + std::strerror(ENOENT) + ").";
// Strings at namespace scope are initialised in the order they are written, so NoSuchFile has to
// stay above the texts built from it. Its wording comes from strerror, which keeps the expectation
// in step with the platform.
const std::string MissingEarthInEnglish =
    "Picture not loaded: data/earth.jpg: the file cannot be opened " + NoSuchFile +
    " Put a readable JPEG image there, or copy data/ again from the program's package.";
const std::string MissingEarthInSlovak = "data/earth.jpg: Chyba načítania obrázka. Unable to load JPG File!";

// One box names the file; the textures before it are deleted again, nothing after it is made.
TEST_F(SceneLifecycleTest, MissingBaseTextureStopsBeforeAnythingElse) {
    RemoveDataFile("earth.jpg");
    for (const TextLanguage language : {TextLanguage::English, TextLanguage::Slovak}) {
        englishText = language;
        // Create() reports failure through this global, so it is reset for each round; otherwise
        // the second language could pass on the first round's 1.
        loadError = 0;
        messages_.Clear();
        scene.Create();
        EXPECT_EQ(loadError, 1);
        EXPECT_EQ(loadErrorTold, 1);
        EXPECT_EQ(messages_.Lines(), std::vector<std::string>{language == TextLanguage::English
                                                                  ? MissingEarthInEnglish
                                                                  : MissingEarthInSlovak});
        // Create() leaves the three textures it had already loaded alive when the fourth fails; it
        // is the Destroy() below that deletes them. Their names are copied here so that this can
        // be checked afterwards.
        const GLuint loaded[3] = {scene.floorTexture, scene.wallTexture, scene.ceilingTexture};
        for (GLuint name : loaded) EXPECT_TRUE(glIsTexture(name));
        EXPECT_EQ(scene.earthTexture, 0u);
        EXPECT_EQ(scene.lightTexture, 0u);
        EXPECT_EQ(scene.roomTextures, nullptr);
        EXPECT_EQ(scene.font, nullptr);
        EXPECT_EQ(scene.camera, nullptr);
        EXPECT_EQ(scene.crossModel, nullptr);
        for (FaceModel* model : scene.polyhedronModels) EXPECT_EQ(model, nullptr);

        // The next round calls Create() on the same object, so Destroy() must also cope with a
        // half-built scene and leave it ready for reuse.
        scene.Destroy();
        for (GLuint name : loaded) EXPECT_FALSE(glIsTexture(name));
    }
}

struct MissingFileCase {
    const char* name;
    // Relative to data/, as RemoveDataFile() expects.
    const char* file;
    std::string english;  // the one box
    std::string slovak;
};

class MissingFileTest : public SceneLifecycleTest, public ::testing::WithParamInterface<MissingFileCase> {};

// The font or a model failing still builds the camera and every model, but never runs InitGL.
// Its one box names the file, in either language, and tells that the failure has been told.
TEST_P(MissingFileTest, LaterPartsAreStillBuiltButTheSceneDoesNotStart) {
    RemoveDataFile(GetParam().file);
    for (const TextLanguage language : {TextLanguage::English, TextLanguage::Slovak}) {
        englishText = language;
        loadError = 0;
        messages_.Clear();
        scene.Create();
        EXPECT_EQ(loadError, 1);
        EXPECT_EQ(loadErrorTold, 1);
        EXPECT_EQ(messages_.Lines(), std::vector<std::string>{language == TextLanguage::English
                                                                  ? GetParam().english
                                                                  : GetParam().slovak});
        // A model object exists even when its file could not be read, so a non-null pointer does
        // not mean that the model was loaded; loadError is what tells.
        EXPECT_NE(scene.camera, nullptr);
        EXPECT_NE(scene.crossModel, nullptr);
        for (FaceModel* model : scene.polyhedronModels) EXPECT_NE(model, nullptr);
        // These are traces InitGL would leave: after a successful start viewWidth is 800, and the
        // depth test and light 0 are on.
        EXPECT_EQ(scene.viewWidth, 0);
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
        scene.Destroy();
    }
}

const std::string BmpRemedy =
    " Put a readable BMP image there, or copy data/ again from the program's package.";
const std::string DxfRemedy =
    " Put a readable DXF model there, or copy data/ again from the program's package.";

INSTANTIATE_TEST_SUITE_P(
    Files, MissingFileTest,
    ::testing::Values(
        MissingFileCase{"Font", "font.bmp",
                        "Picture not loaded: data/font.bmp: the file cannot be opened " + NoSuchFile + BmpRemedy,
                        "data/font.bmp: Chyba načítania obrázka."},
        MissingFileCase{"FirstModel", "6kriz.dxf",
                        "Model not loaded: data/6kriz.dxf: the file cannot be opened " + NoSuchFile + DxfRemedy,
                        "Chyba: data/6kriz.dxf: Súbor sa nedá otvoriť " + NoSuchFile},
        MissingFileCase{"LastModel", "Icosahedron_20.dxf",
                        "Model not loaded: data/Icosahedron_20.dxf: the file cannot be opened " + NoSuchFile + DxfRemedy,
                        "Chyba: data/Icosahedron_20.dxf: Súbor sa nedá otvoriť " + NoSuchFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Every broken model file gets its own box, in order, and the scene's loading goes on to the
// last of them.
TEST_F(SceneLifecycleTest, EveryBrokenModelFileHasABoxOfItsOwn) {
    // The temporary stream truncates the file and closes it at the end of this statement, so
    // Create() finds a file that exists but is empty. That gives a different message from the
    // removed file below.
    std::ofstream("data/6kriz.dxf", std::ios::binary) << "";
    RemoveDataFile("Octahedron_8.dxf");
    englishText = TextLanguage::Slovak;
    scene.Create();
    EXPECT_EQ(loadError, 1);
    EXPECT_EQ(loadErrorTold, 1);
    // The boxes come in loading order, the cross before the octahedron, and the first failure does
    // not hide the second.
    EXPECT_EQ(messages_.Lines(), (std::vector<std::string>{
                                     "Chyba: data/6kriz.dxf: Predcasny koniec suboru.",
                                     "Chyba: data/Octahedron_8.dxf: Súbor sa nedá otvoriť " + NoSuchFile}));
}

struct ResizeCase {
    const char* name;
    int width, height;
    // Differs from height in one case: a window height of 0 gets a viewport 1 pixel high, while
    // scene.viewHeight keeps the 0.
    int viewportHeight;
    float aspect;
    // glOrtho(0, width, 600 - h, 600) with h the viewport's height, for the 800 x 600 screen
    float orthoScaleX, orthoScaleY, orthoOffsetY;
};

class ResizeTest : public SceneLifecycleTest, public ::testing::WithParamInterface<ResizeCase> {};

// The viewport follows the window, the 2D range is the configured screen's pixels one to one
// from the window's top left corner, and the 3D aspect follows the stored size with a height
// of 0 counted as 1.
TEST_P(ResizeTest, ViewportFollowsTheWindowAndOrthoTheScreen) {
    CreateScene();
    const ResizeCase& c = GetParam();
    scene.Resize(c.width, c.height);
    EXPECT_EQ(scene.viewWidth, c.width);
    EXPECT_EQ(scene.viewHeight, c.height);
    GLint viewport[4], mode;
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], c.width);
    EXPECT_EQ(viewport[3], c.viewportHeight);
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], c.orthoScaleX);
    EXPECT_FLOAT_EQ(m[5], c.orthoScaleY);
    EXPECT_FLOAT_EQ(m[12], -1);
    // This element is -(top + bottom) / (top - bottom), with top 600 and bottom 600 - h. For h =
    // 100 it is -(600 + 500) / 100 = -11; for h = 750 it is -(600 - 150) / 750 = -0.6; for h = 1
    // it is -1199. Element 12 is -1 throughout because the left edge is 0.
    EXPECT_FLOAT_EQ(m[13], c.orthoOffsetY);

    scene.BeginPerspective();
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // The cotangent of half a 45 degree vertical field of view, about 2.414. Horizontally it is
    // divided by the aspect: 400 x 100 gives 2.414 / 4, about 0.604, and a height of 0 gives an
    // aspect of 640 / 1.
    const float f = 1 / std::tan(22.5f * 3.14159265f / 180);
    EXPECT_NEAR(m[5], f, 1e-5f);
    EXPECT_NEAR(m[0], f / c.aspect, 1e-5f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    // A short identity check: four ones on the diagonal add up to 4, and the translation is zero.
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4);
    EXPECT_EQ(m[12] + m[13] + m[14], 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeTest,
                         ::testing::Values(ResizeCase{"Screen", 800, 600, 600, 800.0f / 600,
                                                      2.0f / 800, 2.0f / 600, -1},
                                           ResizeCase{"SmallerWindow", 400, 100, 100, 4,
                                                      2.0f / 400, 2.0f / 100, -11},
                                           ResizeCase{"LargerWindow", 1000, 750, 750,
                                                      1000.0f / 750, 2.0f / 1000, 2.0f / 750,
                                                      -450.0f / 750},
                                           ResizeCase{"ZeroHeight", 640, 0, 1, 640, 2.0f / 640,
                                                      2, -1199}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OverlayCase {
    const char* name;
    unsigned char lightingOn, wireframeOn;
};

class OverlayTest : public SceneLifecycleTest, public ::testing::WithParamInterface<OverlayCase> {};

TEST_P(OverlayTest, SwitchesOffOnlyWhatTheFlagsSayIsOn) {
    CreateScene();
    scene.lightingOn = GetParam().lightingOn;
    scene.wireframeOn = GetParam().wireframeOn;
    // Both states are switched on whatever the flags say, so what remains after BeginOverlay()
    // shows which flag it went by. With the default flags, lighting goes off and line mode stays;
    // with the flags reversed, lighting stays and the mode becomes fill.
    glEnable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    scene.BeginOverlay();
    EXPECT_EQ(glIsEnabled(GL_LIGHTING) == GL_TRUE, GetParam().lightingOn == 0);
    // GL returns two values for this query, front and back, so the array needs both places.
    GLint polygonMode[2];
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GetParam().wireframeOn ? GL_FILL : GL_LINE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    EXPECT_FLOAT_EQ(m[0], 2.0f / 800);
    EXPECT_FLOAT_EQ(m[5], 2.0f / 600);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_EQ(m[0] + m[5] + m[10] + m[15], 4);
    // With wireframeOn at 0 the overlay leaves line mode in place, so it is undone here.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

INSTANTIATE_TEST_SUITE_P(Flags, OverlayTest,
                         ::testing::Values(OverlayCase{"Defaults", 1, 0},
                                           OverlayCase{"UnlitWireframe", 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneLifecycleTest, CastersLeaveTheModelviewAndBindTheCeilingTexture) {
    CreateScene();
    for (bool textured : {true, false}) {
        if (textured)
            glEnable(GL_TEXTURE_2D);
        else
            glDisable(GL_TEXTURE_2D);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // A recognisable offset: matrices are stored by column, so it appears in elements 12 to
        // 14. A caster that left its own transform behind would change it, and whatever is drawn
        // next would be displaced.
        glTranslatef(1, 2, 3);
        scene.DrawShadowCasters();
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_EQ(m[12], 1);
        EXPECT_EQ(m[13], 2);
        EXPECT_EQ(m[14], 3);
        GLint binding;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
        // Expected with texturing disabled as well: the binding is made either way, and code that
        // draws after the casters has to bind its own texture.
        EXPECT_EQ(static_cast<GLuint>(binding), scene.ceilingTexture);
    }
}

// The casters' arrays, which the scene draws with, send what the immediate path sends: the
// same primitives in feedback mode, textured and lit as in the camera view and plain as in
// the shadow pass.
TEST_F(SceneLifecycleTest, CasterArraysSendWhatTheImmediatePathSends) {
    CreateScene();
    // Guards the comparison itself: if the scene had fallen back to the immediate path, the test
    // would compare that path with itself and pass.
    ASSERT_NE(dynamic_cast<const CasterArrays*>(scene.casters), nullptr);
    const ImmediateCasters immediateCasters;
    auto feedback = [this](const CasterDrawing& casters, bool textured) {
        std::vector<GLfloat> buffer(1 << 20);
        // GL requires the buffer to be set before feedback mode is entered. This format writes 11
        // values a vertex: three for position, four for colour and four for texture coordinates.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
        glRenderMode(GL_FEEDBACK);
        if (textured) {
            glEnable(GL_TEXTURE_2D);
            glEnable(GL_LIGHTING);
        } else {
            glDisable(GL_TEXTURE_2D);
            glDisable(GL_LIGHTING);
        }
        // Both paths start from the same current colour, which the unlit pass records in the
        // buffer; a colour left over from the previous run would look like a difference.
        glColor4f(0.5f, 0.5f, 0.5f, 1);
        scene.BeginPerspective();
        scene.camera->ApplyView();
        casters.Draw(scene);
        // Leaving feedback mode returns the number of values written, or a negative number if the
        // buffer was too small. An overflow therefore becomes an empty vector, which the check
        // that immediate is not empty catches.
        const GLint values = glRenderMode(GL_RENDER);
        buffer.resize(values > 0 ? static_cast<size_t>(values) : 0);
        glDisable(GL_LIGHTING);
        glEnable(GL_TEXTURE_2D);
        return buffer;
    };
    for (const bool textured : {true, false}) {
        const std::vector<GLfloat> arrays = feedback(*scene.casters, textured);
        const std::vector<GLfloat> immediate = feedback(immediateCasters, textured);
        EXPECT_FALSE(immediate.empty());
        EXPECT_EQ(arrays.size(), immediate.size()) << (textured ? "textured" : "plain");
        size_t first = 0;
        // Finds the length of the common beginning, comparing floats exactly: both paths should
        // send identical vertices through identical matrices. The index then leads to the first
        // vertex that differs, and -1 is printed for a side that has already ended.
        while (first < arrays.size() && first < immediate.size() && arrays[first] == immediate[first])
            ++first;
        EXPECT_EQ(first, std::min(arrays.size(), immediate.size()))
            << (textured ? "textured" : "plain") << ": first difference at value " << first
            << ", " << (first < arrays.size() ? arrays[first] : -1) << " against "
            << (first < immediate.size() ? immediate[first] : -1);
    }
}

// The passes draw in place exactly when the context offers framebuffer objects.
TEST_F(SceneLifecycleTest, DrawsTheShadowTexturesInPlaceWhenTheContextCan) {
    CreateScene();
    const bool offered = GlCapabilities::Current().hasFramebuffers;
    // Comparing the two conditions checks both directions: framebuffers must exist where they are
    // offered and must be absent where they are not.
    EXPECT_EQ(scene.roomTextures->framebuffers != nullptr, offered) << glGetString(GL_VERSION);
    // Mesa's framebuffers take a packed depth and stencil buffer: the stencil darkening.
    if (scene.roomTextures->framebuffers != nullptr) {
        shadowTextureSize = 64;
        scene.roomTextures->RenderAll(scene, *scene.casters);
        EXPECT_TRUE(scene.roomTextures->framebuffers->HasStencil());
    }
}

// A black shadow texture blacks out exactly its own surface: shadow textures are numbered
// back, left, right, floor, ceiling.
TEST_F(SceneLifecycleTest, EachShadowTextureDarkensItsOwnSurface) {
    CreateScene();
    // Middles of the faces of a room reaching from 0 to 4 on each axis, in the order of the shadow
    // textures: index 1 has x = 0, the left wall, and index 3 has y = 0, the floor.
    const float centres[5][3] = {{2, 2, 0}, {0, 2, 2}, {4, 2, 2}, {2, 0, 2}, {2, 4, 2}};
    // Passing -1 matches no index, so all five textures become white and the result serves as the
    // reference. Black and white look the same through a grey swizzle, so SampleOwnChannels() is
    // not needed here.
    auto drawRoom = [&](int blackShadow) {
        for (int i = 0; i < 5; ++i)
            FillTexture(scene.roomTextures->textures[i], i == blackShadow ? Rgb{0, 0, 0}
                                                                    : Rgb{255, 255, 255});
        scene.BeginCameraView();
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);  // left on by the previous round's shadows
        scene.DrawRoom();
        scene.roomTextures->DrawRoomShadows();
        std::vector<Rgb> seen;
        for (const auto& c : centres) {
            double x, y;
            Project(c, x, y);
            seen.push_back(ReadPixel(static_cast<int>(x), static_cast<int>(y)));
        }
        return seen;
    };
    const std::vector<Rgb> lit = drawRoom(-1);
    // A surface that was nearly black to begin with would pass the blackout check below without
    // proving anything.
    for (int i = 0; i < 5; ++i) ASSERT_GT(lit[i].r + lit[i].g + lit[i].b, 30) << "surface " << i;
    for (int black = 0; black < 5; ++black) {
        const std::vector<Rgb> seen = drawRoom(black);
        for (int i = 0; i < 5; ++i) {
            if (i == black) {
                EXPECT_EQ(seen[i].r + seen[i].g + seen[i].b, 0) << "shadow " << black;
            } else {
                // A white shadow texture must leave its surface unchanged to the byte, so a
                // darkened neighbour reveals a wrong pairing.
                EXPECT_EQ(seen[i].r, lit[i].r) << "shadow " << black << " surface " << i;
                EXPECT_EQ(seen[i].g, lit[i].g) << "shadow " << black << " surface " << i;
            }
        }
    }
}

// Feedback mode gives the markers as polygons in window coordinates; the centre of each
// marker's vertices must be its light's projection. A marker lies parallel to the view plane,
// so the perspective maps its corners' mean onto its centre's image exactly; what is left is
// single-precision rounding of window coordinates in the hundreds, about 1e-4 pixel.
constexpr double MarkerCentreTolerance = 0.01;  // pixels

struct MarkerCase {
    int lightCount;
    int markers;
};

class LightMarkerTest : public SceneLifecycleTest, public ::testing::WithParamInterface<MarkerCase> {};

// Walks a GL_3D feedback buffer, where a vertex is three floats. A quad takes 14 values: the
// token, the count 4 and 4 * 3 coordinates. A negative size, which GL returns on overflow, skips
// the loop and gives an empty list, so callers must check for that.
std::vector<std::vector<Vec3>> FeedbackPolygons(const std::vector<GLfloat>& buffer, int size) {
    std::vector<std::vector<Vec3>> polygons;
    for (int i = 0; i < size;) {
        const int token = static_cast<int>(buffer[i++]);
        if (token == GL_POLYGON_TOKEN) {
            const int n = static_cast<int>(buffer[i++]);
            std::vector<Vec3> polygon;
            for (int v = 0; v < n; ++v, i += 3)
                polygon.push_back({buffer[i], buffer[i + 1], buffer[i + 2]});
            polygons.push_back(polygon);
        } else if (token == GL_PASS_THROUGH_TOKEN || token == GL_POINT_TOKEN) {
            // A point is followed by one vertex of three values, a pass-through token by its
            // single marker value; both are skipped to reach the next token.
            i += token == GL_POINT_TOKEN ? 3 : 1;
        } else {
            // The length of an unknown entry is not known, so the next token cannot be found and
            // reading on would take coordinates for tokens.
            ADD_FAILURE() << "unexpected feedback token " << token;
            break;
        }
    }
    return polygons;
}

TEST_P(LightMarkerTest, OneMarkerPerLightAndAtLeastOne) {
    CreateScene();
    // Gives each light its own place, in steps of 0.3 across and 0.2 up, so a marker drawn at
    // another light's position misses by far more than the tolerance.
    for (int i = 0; i < MaxLights; ++i) {
        lightPositions[i][0] = 0.5f + 0.3f * i;
        lightPositions[i][1] = 1.0f + 0.2f * i;
        lightPositions[i][2] = 3;
    }
    scene.BeginCameraView();
    glEnable(GL_BLEND);
    std::vector<GLfloat> buffer(4096);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    auto markerPolygons = [&](int count) {
        lightCount = count;
        glRenderMode(GL_FEEDBACK);
        scene.DrawLightMarkers();
        // The mode switch is an argument, so it finishes before the function body reads the
        // buffer. The polygons are copied out, which lets the next call reuse the same buffer.
        return FeedbackPolygons(buffer, glRenderMode(GL_RENDER));
    };
    // Measured with one light, so the test does not depend on how many polygons a marker is made
    // of.
    const size_t perMarker = markerPolygons(1).size();
    ASSERT_GT(perMarker, 0u);
    const auto polygons = markerPolygons(GetParam().lightCount);
    // Blending was enabled before the first call, so this shows that drawing the markers turns it
    // off.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    ASSERT_EQ(polygons.size(), perMarker * GetParam().markers);
    for (int m = 0; m < GetParam().markers; ++m) {
        Vec3 sum;
        int vertices = 0;
        // The polygons are cut into equal runs, which relies on the markers being drawn in the
        // order of the lights.
        for (size_t p = m * perMarker; p < (m + 1) * perMarker; ++p)
            for (const Vec3& v : polygons[p]) {
                sum += v;
                ++vertices;
            }
        double x, y;
        // Uses the matrices from BeginCameraView(), so drawing the markers must leave them as they
        // were.
        Project(lightPositions[m], x, y);
        EXPECT_NEAR(sum.x / vertices, x, MarkerCentreTolerance) << "marker " << m;
        EXPECT_NEAR(sum.y / vertices, y, MarkerCentreTolerance) << "marker " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, LightMarkerTest,
                         ::testing::Values(MarkerCase{0, 1}, MarkerCase{1, 1}, MarkerCase{3, 3},
                                           MarkerCase{10, 10}),
                         [](const auto& info) {
                             return "Lights" + std::to_string(info.param.lightCount);
                         });

TEST_F(SceneLifecycleTest, TexturePreviewLaysTheTexturesOutAsAnUnfoldedBox) {
    CreateScene();
    const Rgb colours[5] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}};
    // Lower left corners of squares 150 pixels wide, in shadow texture order: the back wall in the
    // middle, the left and right walls beside it, the floor below and the ceiling above. The left
    // square spans 50 to 200 and so touches the middle one.
    const int places[5][2] = {{200, 200}, {50, 200}, {350, 200}, {200, 50}, {200, 350}};
    for (int i = 0; i < 5; ++i) {
        FillTexture(scene.roomTextures->textures[i], colours[i]);
        SampleOwnChannels(scene, scene.roomTextures->textures[i]);
    }
    glViewport(0, 0, 800, 600);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Called after the viewport is set, and needed before the preview: its projection makes one
    // unit one pixel, which is why the places above can be read back directly.
    scene.BeginOverlay();
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    scene.DrawTexturePreview();

    for (int i = 0; i < 5; ++i) {
        const int offsets[3] = {1, 75, 148};  // inside the square, near both edges
        for (int dx : offsets)
            for (int dy : offsets) {
                const Rgb p = ReadPixel(places[i][0] + dx, places[i][1] + dy);
                EXPECT_EQ(p.r, colours[i].r) << "texture " << i << " at +" << dx << ",+" << dy;
                EXPECT_EQ(p.g, colours[i].g) << "texture " << i << " at +" << dx << ",+" << dy;
                EXPECT_EQ(p.b, colours[i].b) << "texture " << i << " at +" << dx << ",+" << dy;
            }
    }
    // Two points lie in the empty corners of the cross, the other two 20 pixels beyond the right
    // and top squares, which end at 500. A texture drawn too large or in the wrong place would
    // colour one of them.
    const int empty[4][2] = {{125, 125}, {425, 425}, {520, 275}, {275, 520}};
    for (const auto& at : empty) {
        const Rgb p = ReadPixel(at[0], at[1]);
        EXPECT_EQ(p.r + p.g + p.b, 0) << at[0] << "," << at[1];
    }
}

// The frame's steps from the shadow passes to the markers, as the default scene shows them.
// With VARONEL_SCENE_PICTURE set, the picture is written there as raw RGB, top row first.
TEST_F(SceneLifecycleTest, DefaultSceneCastsShadowsOnTheFloorAndTheWalls) {
    CreateScene();
    // The shadow textures have to be filled first, since the camera view that follows lays them
    // over the room.
    scene.roomTextures->RenderAll(scene, *scene.casters);
    scene.DrawCameraView(*scene.casters);
    glFinish();

    if (const char* path = std::getenv("VARONEL_SCENE_PICTURE")) {
        std::vector<unsigned char> rgb(800 * 600 * 3);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, 800, 600, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        if (std::FILE* file = std::fopen(path, "wb")) {
            // GL returns the bottom row first, so the rows are written from 599 down to 0 to put
            // the top one at the start of the file.
            for (int row = 599; row >= 0; --row) std::fwrite(&rgb[row * 800 * 3], 1, 800 * 3, file);
            std::fclose(file);
        }
    }

    // The two lights stand low in front of the room, near its left edge: the casters throw
    // their shadows back onto the back wall, the right wall and the ceiling.
    for (int texture : {0, 2, 4}) {
        glBindTexture(GL_TEXTURE_2D, scene.roomTextures->textures[texture]);
        // glGetTexImage writes the whole of level 0, so these 128 x 128 bytes must match the size
        // the shadow textures were rendered at. Red alone is enough for a grey image.
        std::vector<unsigned char> red(128 * 128);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, red.data());
        int shaded = 0;
        // Each comparison adds 0 or 1, so this counts the texels darker than 200 of 255. More than
        // 50 of the 16384 must be, a low bar that shows a shadow is present without fixing its
        // shape.
        for (unsigned char v : red) shaded += v < 200;
        EXPECT_GT(shaded, 50) << "shadow texture " << texture;
    }
}

}  // namespace
