// Texture loading: image files from the readers become OpenGL texture objects.
//
// The readers hand over heap records (RgbImage, JpegImage) with packed RGB rows; each loader
// frees the pixels, then the record, as soon as the texture exists. Uploads run with an unpack
// alignment of 1, so packed rows of any width are read exactly, and put the caller's
// alignment back afterwards.
#include "assets/TextureLoader.h"

#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "assets/JpegReader.h"
#include "assets/NameText.h"
#include "platform/Platform.h"
#include "platform/RegularFile.h"
#include "state/Globals.h"

namespace {

// The box for a picture that cannot be used. In Slovak: this headline and the reader's
// reason, captioned with the path; in English: the path, the reason and what to do.
constexpr const char* ImageReadError = "Chyba na\xe8\xedtania obr\xe1zka.";
constexpr const char* EnglishCaption = "Picture not loaded";
constexpr const char* BmpRemedy =
    "Put a readable BMP image there, or copy data/ again from the program's package.";
constexpr const char* JpegRemedy =
    "Put a readable JPEG image there, or copy data/ again from the program's package.";

// The extension search looks at no more than this many characters of a name.
constexpr std::size_t ExtensionSearchLength = 256;
constexpr std::size_t MaxExtensionLength = 5;
constexpr const char DataFolder[] = "data/";
// A name that reaches a loader has its '.' within the searched characters and at most a
// four-letter extension ("jpeg") after it, so its path fits here.
constexpr std::size_t MaxPathLength = sizeof(DataFolder) + ExtensionSearchLength + 4;

// The driver keeps an RGB8 texel in 4 bytes.
constexpr std::uint64_t DriverTexelBytes = 4;
constexpr std::uint64_t MipmapTexelBytes = 3;  // GLU's buffers hold GL_RGB bytes

constexpr std::uint64_t NoLimit = std::numeric_limits<std::uint64_t>::max();

std::uint64_t Plus(std::uint64_t a, std::uint64_t b) { return a > NoLimit - b ? NoLimit : a + b; }
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    return b != 0 && a > NoLimit / b ? NoLimit : a * b;
}

// GLU's nearestPower: 2^k for values from 2^k up to 1.5 x 2^k, 2^(k+1) from there on
// (3 gives 4, 5 gives 4, 6 gives 8).
std::uint64_t NearestPower(std::uint64_t value) {
    std::uint64_t power = 1;
    for (; value > 1; value >>= 1, power *= 2)
        if (value == 3) return power * 4;
    return power;
}

// The side of level 0 that gluBuild2DMipmaps makes from a picture side.
std::uint64_t TextureSide(std::uint64_t side, std::int64_t maxTextureSide) {
    const std::uint64_t power = NearestPower(side);
    if (maxTextureSide > 0) return std::min(power, static_cast<std::uint64_t>(maxTextureSide));
    return power;
}

std::uint64_t Halved(std::uint64_t side) { return side > 1 ? side / 2 : 1; }

void ReportUnreadable(const char* path, const LoadReason& why, const char* remedy) {
    const std::string name = MessageTextOfName(path);
    std::string text;
    std::string caption;
    if (englishText == TextLanguage::English) {
        text = name + ": " + why.english + " " + remedy;
        caption = EnglishCaption;
    } else {
        text = ImageReadError;
        if (!why.slovak.empty()) text += " " + why.slovak;
        caption = name;
    }
    platform::ShowMessage(text.c_str(), caption.c_str(), platform::MessageButtons::Ok,
                          platform::MessageIcon::Error);
}

// Packed RGB pixels as the readers deliver them, bottom row first.
struct RgbPixels {
    GLsizei width;
    GLsizei height;
    const std::uint8_t* pixels;
};

// Sets the unpack alignment to 1 for its lifetime.
class PackedRowsUpload {
public:
    PackedRowsUpload() {
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &previous_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~PackedRowsUpload() { glPixelStorei(GL_UNPACK_ALIGNMENT, previous_); }
    PackedRowsUpload(const PackedRowsUpload&) = delete;
    PackedRowsUpload& operator=(const PackedRowsUpload&) = delete;

private:
    GLint previous_ = 4;
};

void MakeMipmappedTexture(const RgbPixels& image, GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    const PackedRowsUpload packed;
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGB8, image.width, image.height, GL_RGB,
                      GL_UNSIGNED_BYTE, image.pixels);
}

void MakeClampedTexture(const RgbPixels& image, GLuint& texture) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
    const PackedRowsUpload packed;
    glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 image.pixels);
}

void FreeImage(RgbImage* image) {
    std::free(image->pixels);
    std::free(image);
}

void FreeImage(JpegImage* image) {
    std::free(image->pixels);
    std::free(image);
}

// The BMP reader's rows are width x 3 bytes and there are |height| of them.
RgbPixels PixelsOf(const RgbImage& image) {
    return {image.width, image.height < 0 ? -image.height : image.height, image.pixels};
}

using TextureMaker = void (*)(const RgbPixels&, GLuint&);

// The largest side the GL takes for a texture; the readers' budget needs it.
GLint MaxTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

// The texture's levels stay charged to the scene's loading; the reader has checked that
// they fit.
void KeepTexture(GLsizei width, GLsizei height, bool mipmapped, GLint maxTextureSide) {
    const auto w = static_cast<std::uint64_t>(width);
    const auto h = static_cast<std::uint64_t>(height);
    ChargeLoadBytes(mipmapped ? TextureKeptBytes(w, h, maxTextureSide)
                              : Times(Times(w, h), DriverTexelBytes));
}

int LoadBmpWith(TextureMaker make, bool mipmapped, const char* path, GLuint& texture,
                const PictureInspector& inspect = {}) {
    const LoadScope scope;
    const GLint maxSide = MaxTextureSide();
    LoadReason why;
    RgbImage* image = ReadBmp(path, maxSide, &why);
    if (!image) {
        ReportUnreadable(path, why, BmpRemedy);
        return 0;
    }
    const RgbPixels pixels = PixelsOf(*image);
    make(pixels, texture);
    if (inspect) inspect(pixels.width, pixels.height, pixels.pixels);
    KeepTexture(pixels.width, pixels.height, mipmapped, maxSide);
    FreeImage(image);
    return 1;
}

}  // namespace

int LoadTexture(const char* name, GLuint& texture) {
    if (!name) return 0;
    std::size_t dot = 0;
    while (dot < ExtensionSearchLength && name[dot] != '\0' && name[dot] != '.') ++dot;
    char extension[MaxExtensionLength + 1] = {};
    if (dot < ExtensionSearchLength && name[dot] == '.') {
        for (std::size_t i = 0; i < MaxExtensionLength && name[dot + 1 + i] != '\0'; ++i) {
            const char c = name[dot + 1 + i];
            extension[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }

    const std::string_view kind = extension;
    const bool bmp = kind == "bmp";
    const bool jpeg = kind == "jpg" || kind == "jpeg";
    if (!bmp && !jpeg) return 0;

    char path[MaxPathLength];
    std::snprintf(path, sizeof(path), "%s%s", DataFolder, name);
    return bmp ? LoadBmpTexture(path, texture) : LoadJpegTexture(path, texture);
}

int LoadBmpTexture(const char* path, GLuint& texture) {
    return LoadBmpWith(MakeMipmappedTexture, true, path, texture);
}

int LoadTextureClamped(const char* path, GLuint& texture) {
    return LoadBmpWith(MakeClampedTexture, false, path, texture);
}

int LoadTextureClamped(const char* path, GLuint& texture, const PictureInspector& inspect) {
    return LoadBmpWith(MakeClampedTexture, false, path, texture, inspect);
}

int LoadJpegTexture(const char* path, GLuint& texture) {
    const LoadScope scope;
    const GLint maxSide = MaxTextureSide();
    LoadReason why;
    JpegImage* image = ReadJpeg(path, maxSide, &why);
    // Only three-component pictures are uploaded: the texture is RGB, and a greyscale or
    // CMYK buffer read as three bytes a pixel would run short or give false colours.
    if (image && image->rowBytes != 3 * image->width) {
        const int components = image->width > 0 ? image->rowBytes / image->width : 0;
        why = {"the picture has " + std::to_string(components) +
                   (components == 1 ? " colour component" : " colour components") +
                   "; only colour (RGB) JPEG pictures can be used.",
               ""};
        FreeImage(image);
        image = nullptr;
    }
    if (!image) {
        ReportUnreadable(path, why, JpegRemedy);
        return 0;
    }
    MakeMipmappedTexture({image->width, image->height, image->pixels}, texture);
    KeepTexture(image->width, image->height, true, maxSide);
    FreeImage(image);
    return 1;
}

RgbImage* ReadBmp(const char* path, std::int32_t maxTextureSide, LoadReason* why) {
    if (!path) {
        GiveReason(why, {"no file is named.", ""});
        return nullptr;
    }
    const platform::OpenedFile opened = platform::OpenRegularFile(path, false);
    if (!opened.file) {
        // The Slovak texts give no reason for a missing bitmap.
        GiveReason(why, OpenFailureReason(opened, ""));
        return nullptr;
    }
    std::fclose(opened.file);
    return ReadDibFile(path, maxTextureSide, why);
}

std::uint64_t TextureLoadBytes(std::uint64_t readerBytes, std::uint64_t width,
                               std::uint64_t height, std::uint64_t components,
                               std::int64_t maxTextureSide) {
    const std::uint64_t picture = Times(Times(width, height), components);
    const std::uint64_t levelWidth = TextureSide(width, maxTextureSide);
    const std::uint64_t levelHeight = TextureSide(height, maxTextureSide);
    const std::uint64_t scaled = Times(Times(levelWidth, levelHeight), MipmapTexelBytes);
    const std::uint64_t below =
        Times(Times(Halved(levelWidth), Halved(levelHeight)), MipmapTexelBytes);
    const bool asGiven = levelWidth == width && levelHeight == height;
    const std::uint64_t mipmapBuffers = Plus(asGiven ? below : scaled, below);

    return Plus(Plus(Plus(readerBytes, picture), mipmapBuffers),
                TextureKeptBytes(width, height, maxTextureSide));
}

std::uint64_t TextureKeptBytes(std::uint64_t width, std::uint64_t height,
                               std::int64_t maxTextureSide) {
    std::uint64_t texels = 0;
    for (std::uint64_t w = TextureSide(width, maxTextureSide),
                       h = TextureSide(height, maxTextureSide);
         ; w = Halved(w), h = Halved(h)) {
        texels = Plus(texels, Times(w, h));
        if (w == 1 && h == 1) break;
    }
    return Times(texels, DriverTexelBytes);
}
