// The on-screen text of the frame: the frame-rate measurement, the three statistics lines with
// the current object's name, and the help panel shown while H is held. Everything here prints
// through the scene's font between BitmapFont::Begin and BitmapFont::End; the statistics lines
// are built in the scene's hudText buffer.

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "scene/frame/SplitView.h"
#include "scene/Scene.h"
#include "scene/SceneState.h"
#include "scene/techniques/TechniqueTable.h"
#include "state/Globals.h"

// --- Frame rate -----------------------------------------------------------------------------

void Scene::UpdateFrameRate() {
    const double elapsed = fpsTimer.Elapsed();
    if (elapsed > 0) clock += elapsed;
    fps = elapsed > 0 ? static_cast<float>(1 / elapsed) : std::numeric_limits<float>::infinity();
    fpsTimer.Restart();

    const float frameTime = 1 / fps;
    if (frameTime > 0.04) {
        fpsAverage = 1 / frameTime;
        fpsTimeSum = 0;
        fpsFrameCount = 0;
        return;
    }
    fpsTimeSum += frameTime;
    fpsFrameCount += 1;
    if (fpsTimeSum > 0.2) {
        fpsAverage = fpsFrameCount / fpsTimeSum;
        fpsTimeSum = 0;
        fpsFrameCount = 0;
    }
}

// --- Number format --------------------------------------------------------------------------

namespace {

// More digits than the exact decimal expansion of any double has (at most 767 significant
// digits), so printf writes the value exactly and rounds nothing.
constexpr int ExactDigits = 770;

// Removes the zeros at the end of a fraction; the decimal point itself stays.
void TrimFraction(char* text) {
    char* point = std::strchr(text, '.');
    if (!point) return;
    char* end = text + std::strlen(text);
    while (end > point + 1 && end[-1] == '0') --end;
    *end = '\0';
}

}  // namespace

void FormatNumber(double value, char* buffer) {
    if (std::isnan(value)) {
        std::snprintf(buffer, FormatNumberSize, "nan");
        return;
    }
    if (std::isinf(value)) {
        std::snprintf(buffer, FormatNumberSize, value < 0 ? "-inf" : "inf");
        return;
    }

    const char* sign = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);

    // Exponent of the leading digit and the first four significant digits, rounded half up on
    // the exact value: only the fifth digit decides.
    int exponent = -1;
    int digits = 0;
    if (magnitude != 0) {
        char exact[ExactDigits + 16];
        std::snprintf(exact, sizeof exact, "%.*e", ExactDigits, magnitude);
        digits = (exact[0] - '0') * 1000 + (exact[2] - '0') * 100 + (exact[3] - '0') * 10 +
                 (exact[4] - '0');
        if (exact[5] >= '5') digits += 1;
        exponent = std::atoi(std::strchr(exact, 'e') + 1);
    }

    // The notation follows the exponent before rounding; a carry (9999.6, 0.099996) shows as
    // the notation writes it: 10000 in fixed, 1.e-001 in exponential.
    char text[32];
    if (exponent >= -1 && exponent <= 3) {
        const int decimals = 3 - exponent;
        int scale = 1;
        for (int i = 0; i < decimals; ++i) scale *= 10;
        if (decimals == 0)
            std::snprintf(text, sizeof text, "%s%d", sign, digits);
        else
            std::snprintf(text, sizeof text, "%s%d.%0*d", sign, digits / scale, decimals,
                          digits % scale);
        TrimFraction(text);
    } else {
        if (digits == 10000) {
            digits = 1000;
            exponent += 1;
        }
        char mantissa[16];
        std::snprintf(mantissa, sizeof mantissa, "%d.%03d", digits / 1000, digits % 1000);
        TrimFraction(mantissa);
        std::snprintf(text, sizeof text, "%s%se%c%03d", sign, mantissa, exponent < 0 ? '-' : '+',
                      std::abs(exponent));
    }
    const std::size_t length = std::min<std::size_t>(std::strlen(text), FormatNumberSize - 1);
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

// --- Statistics lines -----------------------------------------------------------------------

static_assert(sizeof(Scene::hudText) >= FormatNumberSize + 3, "hudText holds a number and \" ms\"");
// "512 10 kubicke mapy PCF": the longest third row of the built-in techniques (a longer label
// is cut at the end of the buffer).
static_assert(sizeof(Scene::hudText) >= sizeof "512 10 kubicke mapy PCF", "hudText holds row 3");

void Scene::DrawStatistics() {
    View view = WholeView();
    view.technique = shadowTechnique;
    DrawStatistics(view);
}

namespace {

// A share of the compared pixels as the statistics show it: "0 %" only when none differs, else
// three significant digits ("0.0123 %", "5.12 %"); "-" when nothing was compared.
std::string ErrorFigureText(const ErrorFigure& figure) {
    const TruthComparison& c = figure.comparison;
    if (c.compared == 0) return "-";
    if (c.mismatched == 0) return "0 %";
    char text[32];
    std::snprintf(text, sizeof text, "%.3g %%", 100 * c.Error());
    return text;
}

// What a half's renders took, in milliseconds with two decimals; "-" before any figure.
std::string ShareText(double milliseconds) {
    if (milliseconds < 0) return "- ms";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", milliseconds);
    return text;
}

}  // namespace

void Scene::DrawStatistics(const View& view, std::span<const View> halves) {
    FormatNumber(fpsAverage, hudText);
    font->Print(0, 0, hudText, 0);

    FormatNumber(static_cast<double>(copyTime) * 1000, hudText);
    const std::size_t length = std::strlen(hudText);
    std::snprintf(hudText + length, sizeof hudText - length, " ms");
    font->Print(0, 1, hudText, 0);

    // Row 3: the size and the lights, then the technique; over a split view each half's
    // technique with the time its renders took, left | right. The columns where the
    // techniques' names begin, for the error map's figures under them.
    int techniqueColumns[ErrorMapState::MaxParts] = {};
    if (halves.empty()) {
        const char* technique = StatisticsLabel(view.technique, englishText);
        std::snprintf(hudText, sizeof hudText, "%d %d%s", shadowTextureSize, lightCount,
                      *technique != '\0' ? " " : "");
        techniqueColumns[0] = static_cast<int>(std::strlen(hudText));
        std::snprintf(hudText, sizeof hudText, "%d %d%s%s", shadowTextureSize, lightCount,
                      *technique != '\0' ? " " : "", technique);
        font->Print(0, 2, hudText, 0);
    } else {
        std::string row = std::to_string(shadowTextureSize);
        row += ' ';
        row += std::to_string(lightCount);
        for (std::size_t i = 0; i < halves.size() && i < ErrorMapState::MaxParts; ++i) {
            row += i == 0 ? " " : " | ";
            techniqueColumns[i] = static_cast<int>(row.size());
            row += StatisticsLabel(halves[i].technique, englishText);
            row += ' ';
            row += ShareText(shares.Milliseconds(static_cast<int>(i)));
        }
        font->Print(0, 2, row.c_str(), 0);
    }

    const char* name = currentObject >= 0 && currentObject < ObjectCount
                           ? objectNames[currentObject][englishText == TextLanguage::English ? 0 : 1]
                           : "";
    font->Print(15, 0, name, 0);

    // The error map's figures under the techniques they are of, the line under them a row
    // lower meanwhile.
    int statusRow = 3;
    if (errorMap.phase == ErrorMapState::Phase::Shown) {
        font->Print(0, 3, englishText == TextLanguage::English ? "error" : "chyba", 0);
        for (int i = 0; i < errorMap.partCount; ++i)
            font->Print(std::max(techniqueColumns[i], 6), 3,
                        ErrorFigureText(errorMap.parts[i].figure).c_str(), 0);
        statusRow = 4;
    }
    if (status.Shown(clock)) font->Print(0, statusRow, status.text.c_str(), 0);

    // Each half named at its top, beside the divider.
    if (halves.size() >= 2) {
        const char* left = TechniqueLabel(halves[0].technique, englishText);
        const char* right = TechniqueLabel(halves[1].technique, englishText);
        const double unitsPerPixel = TextSpaceRight(view) / std::max(view.width, 1);
        const double divider = (halves[1].clipX - view.x) * unitsPerPixel;
        const int columns = static_cast<int>(TextSpaceRight(view) / 11);
        const SplitLabels labels =
            PlaceSplitLabels(divider, columns, static_cast<int>(std::strlen(left)),
                             static_cast<int>(std::strlen(right)),
                             15 + static_cast<int>(std::strlen(name)));
        font->Print(labels.leftColumn, labels.row, left, 0);
        font->Print(labels.rightColumn, labels.row, right, 0);
    }
}

void Scene::Say(const std::string& english, const std::string& slovak) {
    status.Say(englishText == TextLanguage::English ? english : slovak, clock);
}

// --- Help panel -----------------------------------------------------------------------------

namespace {

struct HelpLine {
    int row;
    int column;
    int set;
    const char* english;
    const char* slovak;
};

constexpr HelpLine HelpLines[] = {
    {3, 15, 0, "Program: Varonel", "Program: Varonel"},
    {4, 8, 0, "Author: the Varonel team", "Autor: tim Varonel"},
    {5, 10, 0, "Controls:", "Pouzivane klavesy:"},
    {6, 15, 1, "+ on numeric. - add next light", "+ na numer. - prida dalsi zdroj svetla"},
    {7, 15, 1, "- on numeric. - delete last light", "- na numer. - uberie posledny zdroj svetla"},
    {8, 15, 1, "0,1,..,9 - set size of texture on 2^key",
     "0,1,..,9 - nastavuje velkost textury na 2^klavesu"},
    {10, 15, 1, "P - on/off wire frame", "P - zapne/vypne zobrazovanie ciar"},
    {11, 15, 1, "L - on/off lighting", "L - zapne/vypne svetlo"},
    {12, 15, 1, "T - show render texture", "T - zobrazy vytvorene textury"},
    {13, 15, 1, nullptr, nullptr},  // key V: the techniques of the table (TechniqueHelpRow)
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

constexpr int CreditRow = 4;

enum class HelpRows { All, AllButCredit, CreditOnly };

void PrintHelpRows(BitmapFont& font, HelpRows rows) {
    for (const HelpLine& line : HelpLines) {
        const bool credit = line.row == CreditRow;
        if ((rows == HelpRows::AllButCredit && credit) || (rows == HelpRows::CreditOnly && !credit))
            continue;
        if (credit) glColor3f(0.9f, 0.9f, 1);
        const char* text = englishText == TextLanguage::English ? line.english : line.slovak;
        const std::string techniques = text ? std::string() : TechniqueHelpRow(englishText);
        font.PrintAtOnce(line.column, line.row, text ? text : techniques.c_str(), line.set);
        if (credit) glColor3f(1, 1, 1);
    }
}

void SetTextBlending() { glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_COLOR); }

}  // namespace

HelpPicture::Key Scene::HelpKey(const View& view) const {
    return {englishText, view.width, view.height, screenWidth, screenHeight};
}

void Scene::DrawHelp() { DrawHelp(WholeView()); }

void Scene::DrawHelp(const View& view) {
    const HelpPicture::Key key = HelpKey(view);
    if (helpPicture.key == key && helpPicture.state == HelpPicture::State::Kept) {
        DrawKeptHelp(view);
        return;
    }
    DrawHelpInFull();
    if (helpPicture.key == key && helpPicture.state == HelpPicture::State::DrawnOnly) return;
    helpPicture.key = key;
    helpPicture.state = HelpPicture::State::Wanted;
}

void Scene::DrawHelpInFull() {
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, HelpBackdropAlpha);
    glLoadIdentity();
    glBegin(GL_QUADS);
    glVertex2i(HelpLeft, HelpBottom);
    glVertex2i(HelpRight, HelpBottom);
    glVertex2i(HelpRight, HelpTop);
    glVertex2i(HelpLeft, HelpTop);
    glEnd();

    glColor4f(1, 1, 1, 1);
    SetTextBlending();
    glEnable(GL_TEXTURE_2D);
    PrintHelpRows(*font, HelpRows::All);
}

// The backdrop's square again, each corner given the texel under the window pixel it falls
// on: the pixel centres then sample the texels read back from them.
void Scene::DrawKeptHelp(const View& view) {
    const HelpPicture& picture = helpPicture;
    const double bottom = TextSpaceBottom(view);
    const double scaleX = view.width / TextSpaceRight(view);
    const double scaleY = view.height / (BitmapFont::SpaceHeight - bottom);
    auto corner = [&](int x, int y) {
        glTexCoord2f(
            static_cast<GLfloat>((x * scaleX - picture.box.x) / picture.textureWidth),
            static_cast<GLfloat>(((y - bottom) * scaleY - picture.box.y) /
                                 picture.textureHeight));
        glVertex2i(x, y);
    };
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glColor4f(1, 1, 1, 1);
    glBlendFunc(GL_ONE, GL_SRC_ALPHA);
    glLoadIdentity();
    glBegin(GL_QUADS);
    corner(HelpLeft, HelpBottom);
    corner(HelpRight, HelpBottom);
    corner(HelpRight, HelpTop);
    corner(HelpLeft, HelpTop);
    glEnd();

    glBindTexture(GL_TEXTURE_2D, font->texture);
    SetTextBlending();
    PrintHelpRows(*font, HelpRows::CreditOnly);
}

// Runs where the back buffer is free: after the frame's renders from the lights, before the
// camera views clear it. The glyphs go over black in the overlay's own state, in a viewport
// of the view's size at the drawable's corner; what is read back becomes the picture, or, if
// it cannot, the panel stays drawn in full for this key.
void Scene::KeepHelpPicture(const View& view) {
    HelpPicture& picture = helpPicture;
    if (picture.state != HelpPicture::State::Wanted || font == nullptr) return;
    if (!(picture.key == HelpKey(view))) {
        picture.state = HelpPicture::State::None;
        return;
    }
    picture.state = HelpPicture::State::DrawnOnly;
    const HelpPicture::Box box = HelpPicture::BoxFor(TextSpaceRight(view), TextSpaceBottom(view),
                                                     view.width, view.height);
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    largest = std::min<GLint>(largest, HelpPicture::LargestSide);
    int width = 1, height = 1;
    while (width < box.width) width *= 2;
    while (height < box.height) height *= 2;
    if (box.width == 0 || box.height == 0 || width > largest || height > largest) return;

    glViewport(0, 0, view.width, view.height);
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    font->Begin(TextSpaceRight(view), TextSpaceBottom(view));
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);
    glLoadIdentity();
    PrintHelpRows(*font, HelpRows::AllButCredit);
    font->End();
    if (wireframeOn == 1) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);

    // Both buffers hold their rows without padding, whatever alignment was set before.
    GLint packAlignment = 4, unpackAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &unpackAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> glyphs(static_cast<std::size_t>(box.width) * box.height * 4);
    glReadPixels(box.x, box.y, box.width, box.height, GL_RGBA, GL_UNSIGNED_BYTE, glyphs.data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    std::vector<unsigned char> texels;
    if (!HelpPicture::TexelsFromGlyphs(glyphs, box.width, box.height, width, height, texels))
        return;

    if (picture.texture == 0) glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment);
    picture.box = box;
    picture.textureWidth = width;
    picture.textureHeight = height;
    picture.state = HelpPicture::State::Kept;
}
