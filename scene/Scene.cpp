// The scene's lifecycle: building it from the data files (and settling how its casters are
// drawn and its shadow textures made), releasing it again (also half built), its initial GL
// state, and the three projection set-ups used around the frame. The scene owns its font,
// camera, models, caster drawing, framebuffers, timers and texture names; nothing else frees
// them.
#include "scene/Scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <iterator>
#include <new>

#include "assets/LoadBudget.h"
#include "assets/TextureLoader.h"
#include "platform/Platform.h"
#include "scene/CasterArrays.h"
#include "scene/CasterDrawing.h"
#include "scene/CubeMapShadows.h"
#include "scene/ShadowFramebuffers.h"
#include "scene/SceneState.h"
#include "scene/ShadowPass.h"
#include "state/Globals.h"

namespace {

// A model that could not even be allocated stops the scene just as an unreadable file does.
FaceModel* CreateModel(const char* path) {
    FaceModel* model = new (std::nothrow) FaceModel(path);
    if (model == nullptr) loadError = 1;
    return model;
}

void DeleteTexture(GLuint& name) {
    glDeleteTextures(1, &name);
    name = 0;
}

}  // namespace

void Scene::Create() {
    // Everything the scene loads below shares one memory budget.
    const LoadScope loading;
    gl = GlCapabilities::Current();
    fpsTimer = FrameTimer();
    copyTimer = FrameTimer();

    fpsTimeSum = 0;
    fpsFrameCount = 0;
    fpsAverage = 0;
    font = nullptr;
    camera = nullptr;
    casters = nullptr;
    shadowFramebuffers = nullptr;
    cubeMaps = nullptr;
    shadowTarget = ShadowTextureTarget::BackBufferSideBySide;
    ForgetShadowTextures();
    helpPicture = HelpPicture();
    crossModel = nullptr;
    std::fill(std::begin(polyhedronModels), std::end(polyhedronModels), nullptr);
    std::fill(std::begin(shadowTextures), std::end(shadowTextures), 0);
    floorTexture = wallTexture = ceilingTexture = earthTexture = lightTexture = 0;
    lightingOn = 1;
    wireframeOn = 0;
    texturePreviewOn = 0;
    fps = 200;

    const struct {
        const char* name;
        GLuint& texture;
    } baseTextures[] = {
        {"podlaha.jpg", floorTexture}, {"stena.jpg", wallTexture},
        {"strop.jpg", ceilingTexture}, {"earth.jpg", earthTexture},
        {"svetlo.jpg", lightTexture},
    };
    for (const auto& base : baseTextures) {
        if (!LoadTexture(base.name, base.texture)) {
            loadError = 1;
            return;
        }
    }

    // Named now, given their images by the first frame's shadow passes.
    for (GLuint& name : shadowTextures) glGenTextures(1, &name);
    shadowWrap = ShadowWrapFor(gl);
    shadowTrace = ShadowTraceRequested();

    font = new (std::nothrow) BitmapFont("data/font.bmp", loadError);
    if (font == nullptr) loadError = 1;
    camera = new (std::nothrow) Camera();
    if (camera == nullptr) loadError = 1;

    // All five are attempted even after a failure (a model made while loadError is up
    // stays empty), so every broken file gets its message.
    crossModel = CreateModel("data/6kriz.dxf");
    polyhedronModels[0] = CreateModel("data/Tetrahedron_4.dxf");
    polyhedronModels[1] = CreateModel("data/Hexahedron_6.dxf");
    polyhedronModels[2] = CreateModel("data/Octahedron_8.dxf");
    polyhedronModels[3] = CreateModel("data/Icosahedron_20.dxf");

    if (loadError == 0) {
        // The arrays once the models have loaded; without memory for them, immediate mode.
        casters = new (std::nothrow) CasterArrays(*this);
        if (casters == nullptr) casters = new (std::nothrow) ImmediateCasters();
        if (casters == nullptr) loadError = 1;
    }
    if (loadError == 0) {
        ChooseShadowTextureTarget(*this);
        InitGL();
    }
}

void Scene::Destroy() {
    delete casters;
    casters = nullptr;
    delete shadowFramebuffers;
    shadowFramebuffers = nullptr;
    delete cubeMaps;
    cubeMaps = nullptr;
    if (helpPicture.texture != 0) glDeleteTextures(1, &helpPicture.texture);
    helpPicture = HelpPicture();
    delete font;
    font = nullptr;
    delete camera;
    camera = nullptr;
    delete crossModel;
    crossModel = nullptr;
    for (FaceModel*& model : polyhedronModels) {
        delete model;
        model = nullptr;
    }

    for (GLuint& name : shadowTextures) DeleteTexture(name);
    DeleteTexture(floorTexture);
    DeleteTexture(wallTexture);
    DeleteTexture(ceilingTexture);
    DeleteTexture(earthTexture);
    DeleteTexture(lightTexture);
}

bool Scene::UseCubeMaps(std::string& whyNot) {
    if (cubeMaps != nullptr) return true;
    CubeMapShadows* made = new (std::nothrow) CubeMapShadows();
    if (made == nullptr) {
        whyNot = "no memory for them";
        return false;
    }
    if (!made->Create(*this, whyNot)) {
        delete made;
        return false;
    }
    cubeMaps = made;
    return true;
}

void Scene::InitGL() {
    int width = screenWidth;
    int height = screenHeight;
    if (fullscreen != 1) platform::GetClientSize(windowHandle, width, height);
    Resize(width, height);

    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);

    SetUpOpenGlLights(lightCount);

    const GLfloat white[4] = {1, 1, 1, 1};
    const GLfloat specular[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 128);
    glColor3f(1, 1, 1);
}

void Scene::Resize(int width, int height) {
    viewWidth = width;
    viewHeight = height;
    SetOrthoProjection(width, height);
}

// 2D coordinates are the configured screen's pixels, one to one, from the top left corner of
// the drawable: at the configured size they span it exactly.
void SetOrthoProjection(int width, int height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, screenHeight - height, screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

double Scene::TextSpaceRight() const {
    return screenWidth > 0 ? BitmapFont::SpaceWidth * viewWidth / screenWidth
                           : BitmapFont::SpaceWidth;
}

double Scene::TextSpaceBottom() const {
    return screenHeight > 0
               ? BitmapFont::SpaceHeight - BitmapFont::SpaceHeight * viewHeight / screenHeight
               : 0;
}

void Scene::BeginPerspective() {
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const GLfloat aspect =
        static_cast<GLfloat>(viewWidth) / static_cast<GLfloat>(viewHeight == 0 ? 1 : viewHeight);
    gluPerspective(45, aspect, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Lighting, polygon mode and depth test stay as left here; the next frame sets them again.
void Scene::BeginOverlay() {
    if (lightingOn == 1) glDisable(GL_LIGHTING);
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const int height = viewHeight == 0 ? 1 : viewHeight;
    glOrtho(0, viewWidth, screenHeight - height, screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
