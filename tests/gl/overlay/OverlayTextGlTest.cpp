// The text the frame's overlay draws, read back glyph by glyph. The scene's font is replaced by
// one over cells.bmp, whose every cell has its own colour, so each drawn glyph names the cell,
// and so the character, it came from: the statistics rows, the object name in both languages
// and the help panel are checked as the strings they show, at their rows and columns.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "assets/BitmapFont.h"
#include "scene/techniques/room_textures/RoomTextures.h"
#include "scene/techniques/TechniqueTable.h"
#include "scene/frame/View.h"
#include "scene/overlay/HelpPicture.h"
#include "scene/SceneState.h"
#include "state/Globals.h"
#include "state/KeyInput.h"
#include "tests/support/TestSupport.h"

namespace {

using testing_support::FixturePath;

constexpr int NoCell = -1;

struct Tint {
    float r = 1, g = 1, b = 1;
};

class OverlayTextTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
        if (HasFatalFailure()) return;
        delete scene.font;
        int failed = 1;
        scene.font = new BitmapFont(FixturePath("textures/cells.bmp").c_str(), failed);
        ASSERT_EQ(failed, 0);
    }

    void ClearToBlack() {
        glViewport(0, 0, 800, 600);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glColor4f(1, 1, 1, 1);
        glEnable(GL_TEXTURE_2D);
    }

    void DrawStatistics() {
        ClearToBlack();
        scene.font->Begin();
        scene.DrawStatistics();
        scene.font->End();
    }

    void DrawHelp() {
        ClearToBlack();
        scene.font->Begin();
        scene.DrawHelp();
        scene.font->End();
    }

    // cells.bmp fills the cell in grid column c and row r (from the top) with
    // (16c + 8, 16r + 8, 128), modulated here by the colour the text was drawn in.
    static int CellAt(int x, int y, Tint tint) {
        unsigned char rgb[3] = {};
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        const float r = rgb[0] / tint.r, g = rgb[1] / tint.g, b = rgb[2] / tint.b;
        const int column = static_cast<int>(r / 16);
        const int row = static_cast<int>(g / 16);
        const bool exact = std::fabs(r - (16 * column + 8)) <= 2 &&
                           std::fabs(g - (16 * row + 8)) <= 2 && std::fabs(b - 128) <= 2;
        return exact && column < 16 && row < 16 ? 16 * row + column : NoCell;
    }

    // The characters printed from (column, row) in the given glyph set, up to the first place
    // where no glyph stands. Each glyph is sampled in the 6 units that only it covers.
    static std::string TextAt(int column, int row, int set, Tint tint = {}) {
        std::string text;
        for (int i = 0; column + i < 73; ++i) {
            const int cell = CellAt(11 * (column + i) + 8, 584 - 16 * row + 8, tint);
            if (cell == NoCell || cell / 128 != set) break;
            text += static_cast<char>(cell % 128 + 32);
        }
        return text;
    }
};

TEST_F(OverlayTextTest, StatisticsRowsShowRateCopyTimeSizeAndLights) {
    const struct {
        float fpsAverage;
        float copySeconds;
        int size;
        int lights;
        const char* rate;
        const char* copy;
        const char* sizeAndLights;
    } cases[] = {
        {0, 0, 128, 2, "0.", "0. ms", "128 2 textures"},
        {200, 0.00125f, 512, 10, "200.", "1.25 ms", "512 10 textures"},
        {59.5f, 0.05f, 1, 0, "59.5", "50. ms", "1 0 textures"},
    };
    for (const auto& c : cases) {
        scene.fpsAverage = c.fpsAverage;
        scene.copyTime = c.copySeconds;
        shadowTextureSize = c.size;
        lightCount = c.lights;
        DrawStatistics();
        EXPECT_EQ(TextAt(0, 0, 0), c.rate);
        EXPECT_EQ(TextAt(0, 1, 0), c.copy);
        EXPECT_EQ(TextAt(0, 2, 0), c.sizeAndLights);
        EXPECT_EQ(TextAt(0, 3, 0), "") << "nothing below the third row";
    }
}

// The line under the statistics: what was said, in the language of the moment, for two
// seconds of frames and then gone.
TEST_F(OverlayTextTest, TheLineUnderTheStatisticsShowsForTwoSeconds) {
    const struct {
        TextLanguage language;
        const char* shown;
    } cases[] = {
        {TextLanguage::English, "saved screen03.png"},
        {TextLanguage::Slovak, "ulozene screen03.png"},
    };
    for (const auto& c : cases) {
        englishText = c.language;
        scene.clock = 10;
        scene.Say("saved screen03.png", "ulozene screen03.png");
        englishText = OtherLanguage(c.language);  // said in the language it was said in
        scene.clock = 11.9;
        DrawStatistics();
        EXPECT_EQ(TextAt(0, 3, 0), c.shown);
        scene.clock = 12.01;
        DrawStatistics();
        EXPECT_EQ(TextAt(0, 3, 0), "") << "still shown after two seconds";
    }
    englishText = TextLanguage::English;
}

// The third row names the shadow technique, the room textures too, in the current language;
// the longest row still fits the statistics buffer.
TEST_F(OverlayTextTest, ThirdRowNamesTheTechniqueInTheLanguage) {
    const struct {
        TechniqueId technique;
        TextLanguage language;
        int size, lights;
        const char* row;
    } cases[] = {
        {RoomTexturesTechnique, TextLanguage::English, 128, 2, "128 2 textures"},
        {RoomTexturesTechnique, TextLanguage::Slovak, 128, 2, "128 2 textury"},
        {CubeMapsTechnique, TextLanguage::English, 128, 2, "128 2 cube maps"},
        {CubeMapsTechnique, TextLanguage::Slovak, 128, 2, "128 2 kubicke mapy"},
        {CubeMapsPcfTechnique, TextLanguage::English, 128, 2, "128 2 cube maps PCF"},
        {CubeMapsPcfTechnique, TextLanguage::Slovak, 512, 10, "512 10 kubicke mapy PCF"},
    };
    for (const auto& c : cases) {
        shadowTechnique = c.technique;
        englishText = c.language;
        shadowTextureSize = c.size;
        lightCount = c.lights;
        DrawStatistics();
        EXPECT_EQ(TextAt(0, 2, 0), c.row);
        EXPECT_EQ(TextAt(0, 3, 0), "") << "nothing below the third row";
    }
}

// Over the split view's halves the third row names both techniques, each with what its
// renders took ("-" before any frame has been timed), and each half's label stands beside the
// divider on the top row; while the error map shows, its figures stand on a fourth row under
// the techniques they are of, and the line under the statistics a row lower.
TEST_F(OverlayTextTest, SplitViewRowsAndTheErrorMapsFigures) {
    splitViewOn = 1;
    const std::vector<View> halves = scene.FrameViews();
    ASSERT_EQ(halves.size(), 2u);
    auto draw = [&] {
        ClearToBlack();
        scene.font->Begin();
        scene.DrawStatistics(scene.WholeView(), halves);
        scene.font->End();
    };
    auto figure = [](long compared, long mismatched) {
        ErrorFigure f;
        f.comparison.compared = compared;
        f.comparison.mismatched = mismatched;
        return f;
    };
    const struct {
        TextLanguage language;
        const char* row3;
        const char* left;
        const char* right;
        const char* error;
    } languages[] = {
        {TextLanguage::English, "128 2 textures - ms | cube maps PCF - ms", "textures",
         "cube maps PCF", "error"},
        {TextLanguage::Slovak, "128 2 textury - ms | kubicke mapy PCF - ms", "textury",
         "kubicke mapy PCF", "chyba"},
    };
    for (const auto& c : languages) {
        englishText = c.language;
        scene.errorMap.phase = ErrorMapState::Phase::Off;
        scene.status = StatusLine();
        draw();
        EXPECT_EQ(TextAt(0, 2, 0), c.row3);
        // The divider at 400 units: the left label ends a column before column 36, the right
        // one begins at column 38.
        const int leftColumn = 35 - static_cast<int>(std::string(c.left).size());
        EXPECT_EQ(TextAt(leftColumn, 0, 0), c.left);
        EXPECT_EQ(TextAt(leftColumn - 1, 0, 0), "");
        EXPECT_EQ(TextAt(38, 0, 0), c.right);
        EXPECT_EQ(TextAt(0, 3, 0), "");

        scene.errorMap.phase = ErrorMapState::Phase::Shown;
        scene.errorMap.partCount = 2;
        scene.errorMap.parts[0].figure = figure(120000, 0);
        scene.errorMap.parts[1].figure = figure(100000, 12345);
        scene.clock = 1;
        scene.Say("said", "povedane");
        draw();
        EXPECT_EQ(TextAt(0, 3, 0), c.error);
        EXPECT_EQ(TextAt(6, 3, 0), "0 %");
        const int second = static_cast<int>(std::string(c.row3).find('|')) + 2;
        EXPECT_EQ(TextAt(second, 3, 0), "12.3 %");
        EXPECT_EQ(TextAt(0, 4, 0), c.language == TextLanguage::English ? "said" : "povedane");
    }
    scene.errorMap.phase = ErrorMapState::Phase::Off;
    englishText = TextLanguage::English;
}

// The figure as the share of compared pixels that differ: 0 only when none does, three
// significant digits else, "-" when nothing could be compared.
TEST_F(OverlayTextTest, TheErrorMapsFigureUnderTheTechnique) {
    const struct {
        long compared, mismatched;
        int lights;
        const char* figure;
    } cases[] = {
        {300000, 0, 2, "0 %"},     {300000, 1, 2, "0.000333 %"}, {1000, 5, 2, "0.5 %"},
        {1000, 123, 10, "12.3 %"}, {1000, 1000, 2, "100 %"},     {0, 0, 2, "-"},
    };
    scene.errorMap.phase = ErrorMapState::Phase::Shown;
    scene.errorMap.partCount = 1;
    for (const auto& c : cases) {
        lightCount = c.lights;
        scene.errorMap.parts[0].figure.comparison.compared = c.compared;
        scene.errorMap.parts[0].figure.comparison.mismatched = c.mismatched;
        DrawStatistics();
        EXPECT_EQ(TextAt(0, 3, 0), "error");
        // Under the technique's name: after "128 2 " or "128 10 ".
        EXPECT_EQ(TextAt(c.lights == 10 ? 7 : 6, 3, 0), c.figure) << c.compared << " " << c.mismatched;
    }
    scene.errorMap.phase = ErrorMapState::Phase::Off;
}

TEST_F(OverlayTextTest, ObjectNameStandsBesideTheRateInTheCurrentLanguage) {
    const struct {
        const char* english;
        const char* slovak;
    } names[ObjectCount] = {
        {"sphere", "gula"},
        {"6 - cross", "6 - kriz"},
        {"Tetrahedron", "Tetrahedron"},
        {"Hexahedron (cube)", "Hexahedron (cube)"},
        {"Octahedron", "Octahedron"},
        {"Icosahedron", "Icosahedron"},
        {"Anuloid", "Anuloid"},
    };
    for (int object = 0; object < ObjectCount; ++object) {
        currentObject = object;
        for (const int english : {1, 0}) {
            englishText = english ? TextLanguage::English : TextLanguage::Slovak;
            DrawStatistics();
            EXPECT_EQ(TextAt(15, 0, 0), english ? names[object].english : names[object].slovak)
                << "object " << object << (english ? ", English" : ", Slovak");
        }
    }
}

struct HelpRow {
    int row;
    int column;
    int set;
    const char* english;
    const char* slovak;
};

constexpr HelpRow HelpRows[] = {
    {3, 15, 0, "Program: Varonel", "Program: Varonel"},
    {5, 10, 0, "Controls:", "Pouzivane klavesy:"},
    {6, 15, 1, "+ on numeric. - add next light", "+ na numer. - prida dalsi zdroj svetla"},
    {7, 15, 1, "- on numeric. - delete last light", "- na numer. - uberie posledny zdroj svetla"},
    {8, 15, 1, "0,1,..,9 - set size of texture on 2^key",
     "0,1,..,9 - nastavuje velkost textury na 2^klavesu"},
    {10, 15, 1, "P - on/off wire frame", "P - zapne/vypne zobrazovanie ciar"},
    {11, 15, 1, "L - on/off lighting", "L - zapne/vypne svetlo"},
    {12, 15, 1, "T - show render texture", "T - zobrazy vytvorene textury"},
    {13, 15, 1, "V - shadows: textures, cube maps, cube maps PCF",
     "V - tiene: textury, kubicke mapy, kubicke mapy PCF"},
    {14, 15, 1, "C - on/off spin objects", "C - zapne/vypne rotaciu objektov"},
    {15, 15, 1, "GJ,YB - set velocity of spin, G&&J - stop spin y",
     "GJ,YB - nastavuje rychlost rotacie, G&&J - stop rotacia y"},
    {17, 15, 1, "space - change actual object", "medzernik - meni akt. objekt"},
    {18, 15, 1, "K - hide (show) actual object", "K - skryje (odkryje) akt. objekt"},
    {19, 15, 1, "AD, WS, EX - move actual object in direction x, y, z",
     "AD, WS, EX - posuva akt. objekt v smere x, y, z"},
    {21, 15, 1, "1. row - FPS and name of actual object",
     "1. riadok - FPS a nazov aktualneho objektu"},
    {22, 15, 1, "2. row - time to copy screen to texture",
     "2. riadok - cas potrebny na skopirovanie do textury"},
    {23, 15, 1, "3. row - size of texture and count of lights",
     "3. riadok - velkost textury a pocet svetiel"},
    {24, 15, 1, "shift - slow setting, slow flying", "shift - pomale nastavovanie, lietanie"},
    {26, 15, 1, "R - reset camera", "R - reset kamery"},
    {27, 15, 1, "insert, delete - move right and left", "insert, delete - posuv vpravo a vlavo"},
    {28, 15, 1, "home, end - move up and down", "home, end - posuv hore a dole"},
    {29, 15, 1, "F1 - togle between fullscreen and window", "F1 - prepina medzi fullscreen a oknom"},
    {30, 15, 1, "H - help", "H - help"},
    {32, 15, 1, "O - split view: textures | technique of V",
     "O - delene zobrazenie: textury | technika z V"},
    {33, 15, 1, ", . - move the divider of the split view",
     ", . - posuva deliacu ciaru deleneho zobrazenia"},
    {34, 15, 1, "Z - error map against the ray cast (while nothing moves)",
     "Z - mapa chyb oproti vrhaniu lucov (kym sa nic nehybe)"},
};

TEST_F(OverlayTextTest, HelpPanelRowsStandAtTheirRowsAndColumnsInBothLanguages) {
    for (const int english : {1, 0}) {
        englishText = english ? TextLanguage::English : TextLanguage::Slovak;
        DrawHelp();
        const char* language = english ? "English" : "Slovak";
        for (const HelpRow& line : HelpRows) {
            EXPECT_EQ(TextAt(line.column, line.row, line.set), english ? line.english : line.slovak)
                << language << ", row " << line.row;
            EXPECT_EQ(TextAt(line.column - 1, line.row, line.set), "")
                << language << ", row " << line.row << " starts at column " << line.column;
        }
        for (const int row : {0, 1, 2, 9, 16, 20, 25, 31, 35})
            for (const int set : {0, 1})
                EXPECT_EQ(TextAt(8, row, set) + TextAt(10, row, set) + TextAt(15, row, set), "")
                    << language << ", row " << row << " stays empty";
    }
}

TEST_F(OverlayTextTest, CreditRowIsPrintedInItsOwnTintBetweenWhiteRows) {
    for (const int english : {1, 0}) {
        englishText = english ? TextLanguage::English : TextLanguage::Slovak;
        DrawHelp();
        EXPECT_EQ(TextAt(8, 4, 0, {0.9f, 0.9f, 1}),
                  english ? "Author: the Varonel team" : "Autor: tim Varonel");
        EXPECT_EQ(TextAt(15, 3, 0), "Program: Varonel") << "the row above is white";
        EXPECT_EQ(TextAt(10, 5, 0), english ? "Controls:" : "Pouzivane klavesy:")
            << "the row below is white again";
    }
}

}  // namespace

// The help panel as the frames show it once they have kept its picture: against the panel drawn
// in full, over a picture, at most one level apart in any byte at the text's own scale (the two
// round differently where a glyph lies), for both languages and for text spaces at their own
// scale, cut by a smaller drawable, and scaled by another configured size. A picture kept for
// other sizes or another language is never shown: the frame draws in full and keeps a new one.
namespace {

using testing_support::DrawPattern;
using testing_support::ReadFrame;

class HelpPictureTest : public testing_support::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (HasFatalFailure()) return;
        CreateScene();
    }
    void TearDown() override {
        screenWidth = 800;
        screenHeight = 600;
        SceneTest::TearDown();
    }

    // The overlay as DrawOverlay sets it up, over the pattern.
    std::vector<unsigned char> Panel(bool inFull) {
        glViewport(0, 0, 800, 600);
        DrawPattern();
        scene.Resize(scene.viewWidth, scene.viewHeight);
        scene.font->Begin(scene.TextSpaceRight(), scene.TextSpaceBottom());
        if (inFull)
            scene.DrawHelpInFull();
        else
            scene.DrawHelp();
        scene.font->End();
        glFinish();
        return ReadFrame();
    }

    static int LargestDifference(const std::vector<unsigned char>& a,
                                 const std::vector<unsigned char>& b) {
        int largest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            largest = std::max(largest, std::abs(a[i] - b[i]));
        return largest;
    }
};

TEST_F(HelpPictureTest, KeptPictureShowsThePanelWithinOneLevelAndOnlyForItsOwnKey) {
    // Scaled, the filter reads past the squares' cut and neighbouring squares overlap: where
    // two glyphs blend on one pixel, each drawing rounds once more, so two levels apart.
    const struct {
        int viewWidth, viewHeight, screenWidth, screenHeight, largest;
    } sizes[] = {{800, 600, 800, 600, 1}, {517, 389, 800, 600, 1}, {800, 600, 640, 480, 2}};
    for (const auto& size : sizes) {
        for (const TextLanguage language : {TextLanguage::English, TextLanguage::Slovak}) {
            SCOPED_TRACE(std::to_string(size.viewWidth) + " x " + std::to_string(size.viewHeight) +
                         " of " + std::to_string(size.screenWidth) +
                         (language == TextLanguage::English ? ", English" : ", Slovak"));
            screenWidth = size.screenWidth;
            screenHeight = size.screenHeight;
            englishText = language;
            scene.Resize(size.viewWidth, size.viewHeight);
            const std::vector<unsigned char> inFull = Panel(true);

            // The picture kept before was for other sizes or the other language.
            EXPECT_EQ(Panel(false), inFull) << "a picture kept for another key was shown";
            EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::Wanted);
            scene.KeepHelpPicture();
            ASSERT_EQ(scene.helpPicture.state, HelpPicture::State::Kept);
            const std::vector<unsigned char> kept = Panel(false);
            EXPECT_LE(LargestDifference(kept, inFull), size.largest);
            EXPECT_NE(kept, Panel(true)) << "the kept picture was not drawn";
        }
    }
}

// A picture kept for one size is not shown at another that differs in one side only, of the
// view or of the configured screen, in the same language: the panel is drawn in full again,
// and the picture kept then is the new size's.
TEST_F(HelpPictureTest, ASizeThatDiffersInOneSideAloneRenewsThePicture) {
    englishText = TextLanguage::English;
    const struct {
        const char* name;
        int viewWidth, viewHeight, screenWidth, screenHeight;
    } sizes[] = {
        {"the start", 800, 600, 800, 600},
        {"the view's height", 800, 450, 800, 600},
        {"the view's width", 620, 450, 800, 600},
        {"the screen's height", 620, 450, 800, 500},
        {"the screen's width", 620, 450, 700, 500},
    };
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.name);
        screenWidth = size.screenWidth;
        screenHeight = size.screenHeight;
        scene.Resize(size.viewWidth, size.viewHeight);
        const std::vector<unsigned char> inFull = Panel(true);
        EXPECT_EQ(Panel(false), inFull) << "the picture kept for the size before was shown";
        EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::Wanted);
        scene.KeepHelpPicture();
        ASSERT_EQ(scene.helpPicture.state, HelpPicture::State::Kept);
        EXPECT_LE(LargestDifference(Panel(false), inFull), 2);
    }
}

// The pixels outside every glyph's square are the backdrop alone in both drawings: there the
// kept picture's alpha is the backdrop's own factor and its colour black, so they agree to the
// byte, and the credit row, drawn over the picture as over the backdrop, agrees as well.
TEST_F(HelpPictureTest, KeptPictureIsExactAwayFromTheGlyphsAndOnTheCreditRow) {
    const std::vector<unsigned char> inFull = Panel(true);
    Panel(false);
    scene.KeepHelpPicture();
    ASSERT_EQ(scene.helpPicture.state, HelpPicture::State::Kept);
    const std::vector<unsigned char> kept = Panel(false);
    // Row 4 (the credit) in the text space: y from 600 - 16 * 5 to 600 - 16 * 4; row 2 of the
    // statistics lies above the backdrop; rows 9 and 31 are empty rows between groups.
    auto rowDifference = [&](int row) {
        int largest = 0;
        for (int y = 600 - 16 * (row + 1); y < 600 - 16 * row; ++y)
            for (int x = 80; x < 800; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3 + c;
                    largest = std::max(largest, std::abs(kept[i] - inFull[i]));
                }
        return largest;
    };
    EXPECT_EQ(rowDifference(4), 0) << "the credit row";
    EXPECT_EQ(rowDifference(9), 0) << "an empty row";
    EXPECT_EQ(rowDifference(31), 0) << "the empty row above the last group";
}

// The picture is kept inside the program's frame, between the renders from the lights and the
// camera view, with wireframe off and on and with either technique: the frame that keeps it
// and shows it must look like the frame before, which drew the panel in full (the same scene,
// the spin held), to the byte outside the panel and within a level inside it.
TEST_F(HelpPictureTest, FrameThatKeepsThePictureLooksLikeTheFrameThatDrewThePanel) {
    spinEnabled = 0;
    KeyTable['H'] = 1;
    constexpr int BelowStatistics = 600 - 3 * 16;
    for (const TechniqueId technique :
         {RoomTexturesTechnique, CubeMapsTechnique})
        for (const unsigned char wireframe : {0, 1}) {
            SCOPED_TRACE(
                std::string(technique == CubeMapsTechnique ? "cube maps" : "textures") +
                (wireframe ? ", wireframe" : ""));
            shadowTechnique = technique;
            scene.wireframeOn = wireframe;
            scene.helpPicture.state = HelpPicture::State::None;
            const std::vector<unsigned char> inFull = testing_support::DrawAndReadFrame(scene);
            EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::Wanted);
            const std::vector<unsigned char> kept = testing_support::DrawAndReadFrame(scene);
            ASSERT_EQ(scene.helpPicture.state, HelpPicture::State::Kept);
            int outside = 0, inside = 0;
            for (int y = 0; y < BelowStatistics; ++y)
                for (int x = 0; x < 800; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const std::size_t i = (static_cast<std::size_t>(y) * 800 + x) * 3 + c;
                        const int difference = std::abs(kept[i] - inFull[i]);
                        const bool underPanel = x >= HelpLeft && y >= HelpBottom && y < HelpTop;
                        int& largest = underPanel ? inside : outside;
                        largest = std::max(largest, difference);
                    }
            EXPECT_EQ(outside, 0);
            EXPECT_LE(inside, 1);
        }
    KeyTable['H'] = 0;
    shadowTechnique = RoomTexturesTechnique;
}

// A panel scaled past the largest picture on a large drawable (here 5400 x 3413 pixels at
// 6000 x 4500) is not kept, and nothing is drawn or read for it.
TEST_F(HelpPictureTest, PanelLargerThanTheLargestPictureStaysDrawnInFull) {
    screenWidth = 6000;
    screenHeight = 4500;
    scene.Resize(6000, 4500);
    scene.font->Begin(scene.TextSpaceRight(), scene.TextSpaceBottom());
    scene.DrawHelp();
    scene.font->End();
    ASSERT_EQ(scene.helpPicture.state, HelpPicture::State::Wanted);
    scene.KeepHelpPicture();
    EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::DrawnOnly);
    EXPECT_EQ(scene.helpPicture.texture, 0u);
    scene.Resize(800, 600);
}

// A font whose glyphs are not grey cannot be kept (one alpha would not stand for three
// channels): the panel stays drawn in full, and the frames stop asking for that key.
TEST_F(HelpPictureTest, FontThatIsNotGreyKeepsThePanelDrawnInFull) {
    delete scene.font;
    int failed = 1;
    scene.font = new BitmapFont(testing_support::FixturePath("textures/cells.bmp").c_str(), failed);
    ASSERT_EQ(failed, 0);
    const std::vector<unsigned char> inFull = Panel(true);
    EXPECT_EQ(Panel(false), inFull);
    scene.KeepHelpPicture();
    EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::DrawnOnly);
    EXPECT_EQ(Panel(false), inFull);
    EXPECT_EQ(scene.helpPicture.state, HelpPicture::State::DrawnOnly);
}

}  // namespace
