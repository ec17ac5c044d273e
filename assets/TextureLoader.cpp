// Texture loading: image files from the readers become OpenGL texture objects.
//
// The readers hand over heap records (RgbImage, JpegImage) with packed RGB rows; each loader
// frees the pixels, then the record, as soon as the texture exists. Uploads run with an unpack
// alignment of 1, so packed rows of any width are read exactly, and put the caller's
// alignment back afterwards.
#include "assets/TextureLoader.h"

#include <GL/glu.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "assets/JpegReader.h"
#include "platform/Platform.h"

namespace {

constexpr const char* kImageReadError = "Chyba na\xe8\xedtania obr\xe1zka.";

// The extension search looks at no more than this many characters of a name.
constexpr std::size_t kExtensionSearchLength = 256;
constexpr std::size_t kMaxExtensionLength = 5;
constexpr const char kDataFolder[] = "data/";
// A name that reaches a loader has its '.' within the searched characters and at most a
// four-letter extension ("jpeg") after it, so its path fits here.
constexpr std::size_t kMaxPathLength = sizeof(kDataFolder) + kExtensionSearchLength + 4;

void ReportUnreadable(const char* path) {
    platform::ShowMessage(kImageReadError, path, platform::MessageButtons::Ok,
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

int LoadBmpWith(TextureMaker make, const char* path, GLuint& texture) {
    RgbImage* image = ReadBmp(path);
    if (!image) {
        ReportUnreadable(path);
        return 0;
    }
    make(PixelsOf(*image), texture);
    FreeImage(image);
    return 1;
}

}  // namespace

int LoadTexture(const char* name, GLuint& texture) {
    if (!name) return 0;
    std::size_t dot = 0;
    while (dot < kExtensionSearchLength && name[dot] != '\0' && name[dot] != '.') ++dot;
    char extension[kMaxExtensionLength + 1] = {};
    if (dot < kExtensionSearchLength && name[dot] == '.') {
        for (std::size_t i = 0; i < kMaxExtensionLength && name[dot + 1 + i] != '\0'; ++i) {
            const char c = name[dot + 1 + i];
            extension[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }

    const std::string_view kind = extension;
    const bool bmp = kind == "bmp";
    const bool jpeg = kind == "jpg" || kind == "jpeg";
    if (!bmp && !jpeg) return 0;

    char path[kMaxPathLength];
    std::snprintf(path, sizeof(path), "%s%s", kDataFolder, name);
    return bmp ? LoadBmpTexture(path, texture) : LoadJpegTexture(path, texture);
}

int LoadBmpTexture(const char* path, GLuint& texture) {
    return LoadBmpWith(MakeMipmappedTexture, path, texture);
}

int LoadTextureClamped(const char* path, GLuint& texture) {
    return LoadBmpWith(MakeClampedTexture, path, texture);
}

int LoadJpegTexture(const char* path, GLuint& texture) {
    JpegImage* image = ReadJpeg(path);
    // Only three-component pictures are uploaded: the texture is RGB, and a greyscale or
    // CMYK buffer read as three bytes a pixel would run short or give false colours.
    if (image && image->rowBytes != 3 * image->width) {
        FreeImage(image);
        image = nullptr;
    }
    if (!image) {
        ReportUnreadable(path);
        return 0;
    }
    MakeMipmappedTexture({image->width, image->height, image->pixels}, texture);
    FreeImage(image);
    return 1;
}

RgbImage* ReadBmp(const char* path) {
    if (!path) return nullptr;
    std::FILE* file = std::fopen(path, "r");
    if (!file) return nullptr;
    std::fclose(file);
    return ReadDibFile(path);
}
