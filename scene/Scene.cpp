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
#include "scene/CasterBatch.h"
#include "scene/CasterDrawing.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"

namespace {

// A model that could not even be allocated stops the scene just as an unreadable file does,
// but without a box of its own. A model that raises loadError has told its file's fault.
FaceModel* CreateModel(const char* path) {
    const int raisedBefore = loadError;
    FaceModel* model = new (std::nothrow) FaceModel(path);
    if (model == nullptr)
        loadError = 1;
    else if (loadError && !raisedBefore)
        loadErrorTold = 1;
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

    fpsTimeSum = 0;
    fpsFrameCount = 0;
    fpsAverage = 0;
    font = nullptr;
    camera = nullptr;
    casters = nullptr;
    techniques.clear();
    roomTextures = nullptr;
    copyTime = 0;
    helpPicture = HelpPicture();
    shares.Forget();
    errorMap.Reset();
    crossModel = nullptr;
    std::fill(std::begin(polyhedronModels), std::end(polyhedronModels), nullptr);
    floorTexture = wallTexture = ceilingTexture = earthTexture = lightTexture = 0;
    lightingOn = 1;
    wireframeOn = 0;
    texturePreviewOn = 0;
    fps = 200;
    clock = 0;
    status = StatusLine();
    pointerWasCaptured = pointerCaptured;
    loadErrorTold = 0;

    const struct {
        const char* name;
        GLuint& texture;
    } baseTextures[] = {
        {"podlaha.jpg", floorTexture}, {"stena.jpg", wallTexture},
        {"strop.jpg", ceilingTexture}, {"earth.jpg", earthTexture},
        {"svetlo.jpg", lightTexture},
    };
    // A picture that fails has had its box from the loader (every name here has a reader).
    for (const auto& base : baseTextures) {
        if (!LoadTexture(base.name, base.texture)) {
            loadError = 1;
            loadErrorTold = 1;
            return;
        }
    }

    font = new (std::nothrow) BitmapFont("data/font.bmp", loadError);
    if (font == nullptr)
        loadError = 1;
    else if (loadError)
        loadErrorTold = 1;  // the loader's box has named the bitmap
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
        // The arrays once the models have loaded (in the browser with a batch over them,
        // CasterBatch.h); without memory for them, immediate mode.
        casters = NewSceneCasters(*this);
        if (casters == nullptr) casters = new (std::nothrow) ImmediateCasters();
        if (casters == nullptr) loadError = 1;
    }
    if (loadError == 0) {
        // The program's own technique runs on every context; only memory can stop it.
        std::string whyNot;
        if (UseTechnique(RoomTexturesTechnique, whyNot))
            roomTextures = static_cast<RoomTextures*>(techniques[RoomTexturesTechnique].get());
        else
            loadError = 1;
    }
    if (loadError == 0) InitGL();
}

void Scene::Destroy() {
    delete casters;
    casters = nullptr;
    techniques.clear();  // each releases what it made, in the context
    roomTextures = nullptr;
    if (helpPicture.texture != 0) glDeleteTextures(1, &helpPicture.texture);
    helpPicture = HelpPicture();
    if (errorMap.texture != 0) glDeleteTextures(1, &errorMap.texture);
    errorMap.Reset();
    shares.Release();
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

    DeleteTexture(floorTexture);
    DeleteTexture(wallTexture);
    DeleteTexture(ceilingTexture);
    DeleteTexture(earthTexture);
    DeleteTexture(lightTexture);
}

bool Scene::UseTechnique(TechniqueId technique, std::string& whyNot) {
    if (technique < 0 || technique >= TechniqueCount()) {
        whyNot = "there is no such technique";
        return false;
    }
    if (Technique(technique) != nullptr) return true;
    if (techniques.size() < static_cast<std::size_t>(TechniqueCount()))
        techniques.resize(static_cast<std::size_t>(TechniqueCount()));
    techniques[technique] = TechniqueAt(technique).make(*this, whyNot);
    return techniques[technique] != nullptr;
}

ShadowTechnique* Scene::Technique(TechniqueId technique) const {
    if (technique < 0 || static_cast<std::size_t>(technique) >= techniques.size()) return nullptr;
    return techniques[technique].get();
}

void Scene::InitGL() {
    // The first view is the window's client area: in a window as it opened, in fullscreen the
    // display mode's (the desktop's own where the display lacks the configured size). A scene
    // without a window (a test's) has the configured size.
    int width = screenWidth;
    int height = screenHeight;
    if (windowHandle || fullscreen != 1) platform::GetClientSize(windowHandle, width, height);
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

double Scene::TextSpaceRight() const { return TextSpaceRight(WholeView()); }

double Scene::TextSpaceBottom() const { return TextSpaceBottom(WholeView()); }

double Scene::TextSpaceRight(const View& view) const {
    return screenWidth > 0 ? BitmapFont::SpaceWidth * view.width / screenWidth
                           : BitmapFont::SpaceWidth;
}

double Scene::TextSpaceBottom(const View& view) const {
    return screenHeight > 0
               ? BitmapFont::SpaceHeight - BitmapFont::SpaceHeight * view.height / screenHeight
               : 0;
}

void Scene::BeginPerspective() { BeginPerspective(WholeView()); }

void Scene::BeginPerspective(const View& view) {
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const GLfloat aspect = static_cast<GLfloat>(view.width) /
                           static_cast<GLfloat>(view.height == 0 ? 1 : view.height);
    gluPerspective(45, aspect, 0.1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Scene::BeginOverlay() { BeginOverlay(WholeView()); }

// Lighting, polygon mode and depth test stay as left here; the next frame sets them again.
void Scene::BeginOverlay(const View& view) {
    if (lightingOn == 1) glDisable(GL_LIGHTING);
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDisable(GL_DEPTH_TEST);
    glViewport(view.x, view.y, view.width, view.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    const int height = view.height == 0 ? 1 : view.height;
    glOrtho(0, view.width, screenHeight - height, screenHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
