#include "assets/FaceModel.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "assets/LayerTextures.h"
#include "assets/LoadBudget.h"
#include "assets/LoadReason.h"
#include "assets/NameText.h"
#include "platform/Platform.h"
#include "platform/RegularFile.h"
#include "state/Globals.h"

namespace {

// The Slovak texts and their captions; the English box is captioned EnglishCaption and ends
// with the remedy.
const char* const EarlyEndText = "Predcasny koniec suboru.";
const char* const BadStartText = "Chybny zaciatok suboru";
const char* const NoSlotText = "Nie je miesto pre dalsie levely";
const char* const CannotOpenText = "S\xfa" "bor sa ned\xe1 otvori\x9d";
const char* const SlovakCaption = "Chyba";
const char* const NoSlotCaption = "ERROR";
const char* const EnglishCaption = "Model not loaded";
const char* const Remedy =
    "Put a readable DXF model there, or copy data/ again from the program's package.";

// No line of a real DXF file comes near this; a longer one refuses the model.
constexpr std::size_t MaxLineLength = 4096;

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal integer the way atoi reads it: leading white space, optional sign, digits. A value
// beyond 32 bits is held at the nearest end of the range, as strtol holds it, so that no
// number reads as 0 that is not.
std::int32_t ParseInteger(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    constexpr std::int64_t Beyond = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = std::min(value * 10 + (text[i] - '0'), Beyond);
    if (negative) return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min<std::int64_t>(value, Beyond - 1));
}

// Decimal real: leading white space, optional sign, digits with an optional fraction, an
// optional exponent. Anything else, and a value beyond the range of float, gives 0.
float ParseReal(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    for (; i < n && IsDigit(text[i]); ++i) ++digits;
    if (i < n && text[i] == '.')
        for (++i; i < n && IsDigit(text[i]); ++i) ++digits;
    if (digits == 0) return 0;
    std::size_t end = i;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t exponentStart = j;
        while (j < n && IsDigit(text[j])) ++j;
        if (j > exponentStart) end = j;
    }
    double value = 0;
#if defined(__EMSCRIPTEN__)
    // Emscripten's C++ library reads only integers with from_chars. What lies between start
    // and end was checked above to be digits, one optional point and an optional exponent,
    // which strtod reads the same way (its hexadecimal, inf and nan forms cannot occur here).
    const std::string number = text.substr(start, end - start);
    const int savedErrno = errno;
    errno = 0;
    char* stop = nullptr;
    value = std::strtod(number.c_str(), &stop);
    const bool failed = stop != number.c_str() + number.size() || errno == ERANGE;
    errno = savedErrno;
    if (failed || !(std::fabs(value) <= FLT_MAX)) return 0;
#else
    const auto result = std::from_chars(text.data() + start, text.data() + end, value);
    if (result.ec != std::errc() || !(std::fabs(value) <= FLT_MAX)) return 0;
#endif
    return static_cast<float>(negative ? -value : value);
}

// A layer name serves as a file name under data/; one that could reach elsewhere is no texture.
bool StaysInDataFolder(const std::string& name) {
    return name.find_first_of("/\\") == std::string::npos && name != "..";
}

Vec3 FaceNormal(Vec3 c0, Vec3 c1, Vec3 c2) {
    const Vec3 n = Cross(c1 - c0, c2 - c1);
    const float length = Length(n);
    if (length == 0) return {0, 0, 0};
    return {n.x / length, n.y / length, n.z / length};
}

}  // namespace

FaceModel::FaceModel(const char* path) { Load(path); }

FaceModel::~FaceModel() {
    for (ModelLayer& layer : layers)
        if (layer.hasTexture) ReleaseLayerTexture(layer.texture);
}

void FaceModel::Load(const char* path) {
    const LoadScope scope;
    filePath = path ? path : "";
    const platform::OpenedFile opened = platform::OpenRegularFile(path, false);
    file = opened.file;
    if (!file) {
        const LoadReason why = OpenFailureReason(opened, "");
        const std::string slovak = opened.notRegular
                                       ? why.slovak
                                       : std::string(CannotOpenText) + " (" +
                                             std::strerror(opened.error) + ").";
        Tell(SlovakCaption, slovak, why.english);
        loadError = 1;
        return;
    }
    if (!ReadHeaderCode() || !ReadLine()) return;
    if (loadError) {  // raised by an earlier load: read no further
        CloseFile();
        return;
    }
    if (headerCode != 0 || lineBuffer != "SECTION") {
        Tell(SlovakCaption, BadStartText,
             "it does not begin as a DXF file does (a line 0, then SECTION).");
        loadError = 1;
        CloseFile();
        return;
    }

    // Search the pairs for (0, 3DFACE) and (0, EOF); a file that ends first keeps its faces.
    for (;;) {
        if (!ReadLine()) break;
        const bool entityStart = lineBuffer == "0";
        if (!ReadLine()) break;
        if (!entityStart) continue;
        if (lineBuffer == "EOF") break;
        if (lineBuffer == "3DFACE") {
            ReadFace();
            if (loadError) {  // no textures are loaded for a model that failed in a face
                CloseFile();
                return;
            }
        }
    }
    CloseFile();
    LoadLayerTextures();
}

bool FaceModel::ReadRawLine(std::string& text) {
    text.clear();
    if (!file) return false;
    errno = 0;
    int c = std::getc(file);
    if (c == EOF) {
        if (std::ferror(file)) readError = errno != 0 ? errno : EIO;
        return false;
    }
    ++lineNumber;
    for (; c != EOF && c != '\n'; c = std::getc(file)) {
        if (c == '\r') {
            const int next = std::getc(file);
            if (next == '\n') break;
            std::ungetc(next, file);
        }
        if (text.size() == MaxLineLength) {
            refusal = Refusal::LongLine;
            return false;
        }
        text.push_back(static_cast<char>(c));
    }
    return true;
}

bool FaceModel::ReadLine() {
    if (!ReadRawLine(lineBuffer)) {
        ReportEarlyEnd();
        return false;
    }
    std::erase(lineBuffer, ' ');
    return true;
}

bool FaceModel::ReadHeaderCode() {
    std::string text;
    if (!ReadRawLine(text)) {
        ReportEarlyEnd();
        return false;
    }
    headerCode = ParseInteger(text);
    return true;
}

bool FaceModel::ReadReal(float& value) {
    std::string text;
    if (!ReadRawLine(text)) {
        ReportEarlyEnd();
        value = 0;
        return false;
    }
    value = ParseReal(text);
    return true;
}

void FaceModel::ReadFace() {
    // The pairs of the entity up to its layer (code 8) or its first coordinate (code 10).
    for (;;) {
        if (!ReadLine()) return;
        if (lineBuffer == "8" || lineBuffer == "10") break;
        if (!ReadLine()) return;
    }
    const bool named = lineBuffer == "8";
    if (named && !ReadLine()) return;
    ModelLayer* slot = named ? NamedSlot(lineBuffer) : UnnamedSlot();
    if (!slot) {
        Tell(NoSlotCaption, NoSlotText,
             "it has more than " + std::to_string(MaxLayers) + " layers.");
        CloseFile();
        loadError = 1;
        return;
    }
    // After the layer name, the pairs up to code 10 (whatever the name reads).
    if (named) {
        for (;;) {
            if (!ReadLine()) return;
            if (lineBuffer == "10") break;
            if (!ReadLine()) return;
        }
    }

    // The value of code 10 and of the eleven pairs after it: x0, y0, z0, x1, ... z3.
    float v[12];
    if (!ReadReal(v[0])) return;
    for (int i = 1; i < 12; ++i)
        if (!ReadLine() || !ReadReal(v[i])) return;

    Quad face;
    face.c0 = {v[0], v[1], v[2]};
    face.c1 = {v[3], v[4], v[5]};
    face.c2 = {v[6], v[7], v[8]};
    face.c3 = {v[9], v[10], v[11]};
    face.normal = FaceNormal(face.c0, face.c1, face.c2);
    if (!MakeRoomForFace(slot->faces)) return;
    slot->faces.push_back(face);
    ++slot->faceCount;
}

bool FaceModel::MakeRoomForFace(std::vector<Quad>& faces) {
    const std::size_t capacity = faces.capacity();
    if (faces.size() < capacity) return true;
    // While the array moves, the old one and the new one are held; the old one is charged.
    const std::size_t grown = capacity == 0 ? 4 : capacity * 2;
    if (!ChargeLoadBytes(std::uint64_t{grown} * sizeof(Quad))) {
        refusal = Refusal::Budget;
        ReportEarlyEnd();
        return false;
    }
    faces.reserve(grown);
    ReturnLoadBytes(std::uint64_t{capacity} * sizeof(Quad));
    return true;
}

ModelLayer* FaceModel::NamedSlot(const std::string& name) {
    for (ModelLayer& layer : layers)
        if (layer.named && layer.name == name) return &layer;
    for (ModelLayer& layer : layers) {
        if (layer.faceCount == 0) {
            layer.name = name;
            layer.named = true;
            return &layer;
        }
    }
    return nullptr;
}

ModelLayer* FaceModel::UnnamedSlot() {
    for (ModelLayer& layer : layers)
        if (!layer.named) return &layer;
    return nullptr;
}

void FaceModel::ReportEarlyEnd() {
    const std::string line = std::to_string(lineNumber);
    if (refusal == Refusal::LongLine) {
        Tell(SlovakCaption,
             "Riadok " + line + " je dlhsi ako " + std::to_string(MaxLineLength) + " bajtov.",
             "line " + line + " is longer than " + std::to_string(MaxLineLength) + " bytes.");
    } else if (refusal == Refusal::Budget) {
        Tell(SlovakCaption,
             "Riadok " + line + ": model potrebuje viac pamate, nez smie nacitanie zabrat.",
             "at line " + line + " the model needs more memory than loading may take.");
    } else if (readError != 0) {
        const std::string system = std::strerror(readError);
        Tell(SlovakCaption, std::string(EarlyEndText) + " (" + system + ")",
             "the file cannot be read after line " + line + " (" + system + ").");
    } else {
        Tell(SlovakCaption, EarlyEndText,
             lineNumber == 0 ? std::string("the file is empty.")
                             : "the file ends too early, after line " + line + ".");
    }
    loadError = 1;
    CloseFile();
}

void FaceModel::Tell(const char* slovakCaption, const std::string& slovak,
                     const std::string& english) const {
    const std::string name = MessageTextOfName(filePath.c_str());
    if (englishText == TextLanguage::English) {
        const std::string text = name + ": " + english + " " + Remedy;
        platform::ShowMessage(text.c_str(), EnglishCaption, platform::MessageButtons::Ok,
                              platform::MessageIcon::None);
    } else {
        const std::string text = name + ": " + slovak;
        platform::ShowMessage(text.c_str(), slovakCaption, platform::MessageButtons::Ok,
                              platform::MessageIcon::None);
    }
}

void FaceModel::CloseFile() {
    if (file) std::fclose(file);
    file = nullptr;
}

void FaceModel::LoadLayerTextures() {
    for (ModelLayer& layer : layers) {
        if (!layer.named) continue;
        std::replace(layer.name.begin(), layer.name.end(), '_', '.');
        if (StaysInDataFolder(layer.name) && AcquireLayerTexture(layer.name.c_str(), layer.texture))
            layer.hasTexture = 1;
    }
}

void ApplyLayerLook(const ModelLayer& layer, bool textured) {
    if (layer.hasTexture && textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, layer.texture);
    } else {
        glDisable(GL_TEXTURE_2D);
        if (layer.color[0] + layer.color[1] + layer.color[2] != 0) glColor4fv(layer.color);
    }
}

void FaceModel::Draw(bool textured) const {
    // Every face carries the whole texture: c0 (0, 0), c1 (1, 0), c2 (1, 1), c3 (0, 1).
    for (const ModelLayer& layer : layers) {
        if (layer.faceCount == 0) continue;
        ApplyLayerLook(layer, textured);
        for (const Quad& f : layer.faces) {
            glBegin(GL_TRIANGLE_STRIP);
            glNormal3f(f.normal.x, f.normal.y, f.normal.z);
            glTexCoord2f(1, 0);
            glVertex3f(f.c1.x, f.c1.y, f.c1.z);
            glTexCoord2f(0, 0);
            glVertex3f(f.c0.x, f.c0.y, f.c0.z);
            glTexCoord2f(1, 1);
            glVertex3f(f.c2.x, f.c2.y, f.c2.z);
            glTexCoord2f(0, 1);
            glVertex3f(f.c3.x, f.c3.y, f.c3.z);
            glEnd();
        }
    }
    if (textured) glEnable(GL_TEXTURE_2D);
}
