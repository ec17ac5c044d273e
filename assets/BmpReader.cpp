// Windows bitmap decoding into bottom-up, packed 24-bit RGB. The file is read whole into one
// buffer; every byte is fetched through ByteView, whose getters check the offset, and each
// region (header, masks, palette, pixel rows) is checked against the file size before it is
// used, so a short file is refused rather than read past its end. The load budget is checked
// for the file before its buffer is allocated and for the picture before its pixels are.

#include "assets/BmpReader.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "assets/LoadBudget.h"
#include "assets/NameText.h"
#include "assets/TextureLoader.h"
#include "platform/RegularFile.h"

namespace {

// What is wrong with a file that was read but gives no picture: in English, and as the
// Slovak texts say it.
struct DibFailure {
    const char* english;
    const char* slovak;
};
constexpr DibFailure UnknownFormat{
    "it is not a BMP picture (its header is of no kind the program knows).",
    "Unknown DIB file format."};
constexpr DibFailure OutOfMemory{"the picture needs more memory than loading may take.",
                                 "Out of memory."};
constexpr DibFailure ConversionError{
    "the picture is damaged, or it is a kind of BMP the program cannot read.",
    "Image file conversion error."};

constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::uint32_t BiRle4 = 2;
constexpr std::uint32_t BiBitFields = 3;

constexpr std::uint64_t FileHeaderSize = 14;
constexpr std::uint32_t CoreHeaderSize = 12;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint64_t MaskBytes = 12;
// The shortest RLE stream there is: one code pair, the end of the bitmap.
constexpr std::uint64_t MinRleBytes = 2;

// The file's bytes. Reads outside the file give 0; callers check the regions they need with
// Contains first, so those zeros are never taken for data.
struct ByteView {
    const std::uint8_t* data;
    std::uint64_t size;

    bool Contains(std::uint64_t offset, std::uint64_t length) const {
        return offset <= size && length <= size - offset;
    }
    std::uint8_t U8(std::uint64_t offset) const { return offset < size ? data[offset] : 0; }
    std::uint16_t U16(std::uint64_t offset) const {
        return static_cast<std::uint16_t>(U8(offset) | U8(offset + 1) << 8);
    }
    std::uint32_t U32(std::uint64_t offset) const {
        return std::uint32_t{U16(offset)} | std::uint32_t{U16(offset + 2)} << 16;
    }
};

// The whole file in one heap buffer of capacity bytes, released with the object.
struct FileBytes {
    std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;

    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() { std::free(data); }

    ByteView View() const { return {data, size}; }
};

enum class FileRead { Read, Unreadable, TooLarge };

// The first block for the file: its size and one byte more, so that its end is seen without
// growing; a guess when the size cannot be had.
std::uint64_t FirstBlockSize(const char* path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error) return std::uint64_t{size} + 1;
    return 64 * 1024;
}

// Unreadable when the file cannot be opened or read, is empty or is no regular file (the
// reason says which); TooLarge when its buffer would take more than the load budget has left
// (while a block grows, the old one and the new one count).
FileRead ReadWholeFile(const char* path, FileBytes& file, LoadReason& unreadable) {
    const std::string slovak = "Failed to open DIB file " + MessageTextOfName(path) + ".";
    const platform::OpenedFile opened = platform::OpenRegularFile(path, true);
    std::FILE* stream = opened.file;
    if (!stream) {
        unreadable = OpenFailureReason(opened, slovak.c_str());
        return FileRead::Unreadable;
    }
    FileRead result = FileRead::Read;
    for (;;) {
        if (file.size == file.capacity) {
            const std::uint64_t wanted =
                file.capacity == 0 ? FirstBlockSize(path) : std::uint64_t{file.capacity} * 2;
            if (wanted > LoadBytesLeft() || file.capacity > LoadBytesLeft() - wanted) {
                result = FileRead::TooLarge;
                break;
            }
            auto* grown = static_cast<std::uint8_t*>(std::realloc(file.data, wanted));
            if (!grown) {
                result = FileRead::TooLarge;
                break;
            }
            file.data = grown;
            file.capacity = wanted;
        }
        errno = 0;
        const std::size_t got =
            std::fread(file.data + file.size, 1, file.capacity - file.size, stream);
        file.size += got;
        if (got == 0) break;
    }
    if (result == FileRead::Read && std::ferror(stream)) {
        const char* system = errno != 0 ? std::strerror(errno) : "read error";
        unreadable = {std::string("the file cannot be read (") + system + ").", slovak};
        result = FileRead::Unreadable;
    } else if (result == FileRead::Read && file.size == 0) {
        unreadable = {"the file is empty.", slovak};
        result = FileRead::Unreadable;
    }
    std::fclose(stream);
    return result;
}

struct Rgb {
    std::uint8_t r, g, b;
};

// Up to 256 entries are kept (no index of 8 bits or fewer reaches further); an index at or
// beyond the count is black.
struct Palette {
    std::array<Rgb, 256> entries{};
    std::uint32_t count = 0;

    Rgb operator[](std::uint32_t index) const {
        return index < count ? entries[index] : Rgb{0, 0, 0};
    }
};

// One colour channel of a 16- or 32-bit pixel, scaled from its own width to 8 bits.
struct ChannelMask {
    std::uint32_t mask = 0;
    std::uint32_t shift = 0;
    std::uint32_t max = 0;  // mask >> shift: the channel's largest value

    static ChannelMask From(std::uint32_t mask) {
        ChannelMask channel;
        channel.mask = mask;
        if (mask == 0) return channel;
        while (((mask >> channel.shift) & 1) == 0) ++channel.shift;
        channel.max = mask >> channel.shift;
        return channel;
    }

    std::uint8_t Scale(std::uint32_t pixel) const {
        if (max == 0) return 0;
        const std::uint64_t v = (pixel & mask) >> shift;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

struct ColorMasks {
    ChannelMask red, green, blue;

    static ColorMasks Default(std::uint16_t bitCount) {
        if (bitCount == 16)
            return {ChannelMask::From(0x7C00), ChannelMask::From(0x03E0),
                    ChannelMask::From(0x001F)};
        return {ChannelMask::From(0xFF0000), ChannelMask::From(0x00FF00),
                ChannelMask::From(0x0000FF)};
    }
    Rgb Apply(std::uint32_t pixel) const {
        return {red.Scale(pixel), green.Scale(pixel), blue.Scale(pixel)};
    }
};

// The result's pixels. Source rows are numbered in file order; a bottom-up source writes
// them as they come, a top-down one from the top. Writes outside the picture are dropped.
struct Canvas {
    std::uint8_t* pixels;
    std::uint64_t width;
    std::uint64_t rows;
    bool topDown;

    void Set(std::uint64_t x, std::uint64_t sourceRow, Rgb color) {
        if (x >= width || sourceRow >= rows) return;
        const std::uint64_t row = topDown ? rows - 1 - sourceRow : sourceRow;
        std::uint8_t* p = pixels + (row * width + x) * 3;
        p[0] = color.r;
        p[1] = color.g;
        p[2] = color.b;
    }
    void Fill(Rgb color) {
        for (std::uint64_t i = 0; i < width * rows; ++i) {
            pixels[i * 3] = color.r;
            pixels[i * 3 + 1] = color.g;
            pixels[i * 3 + 2] = color.b;
        }
    }
};

enum class Encoding { Unsupported, Indexed, Rle8, Rle4, Masked, Rgb24 };

Encoding EncodingOf(const DibHeader& header) {
    const std::uint16_t bits = header.bitCount;
    switch (header.compression) {
    case BiRgb:
        if (bits == 1 || bits == 4 || bits == 8) return Encoding::Indexed;
        if (bits == 16 || bits == 32) return Encoding::Masked;
        if (bits == 24) return Encoding::Rgb24;
        return Encoding::Unsupported;
    case BiRle8:
        return bits == 8 ? Encoding::Rle8 : Encoding::Unsupported;
    case BiRle4:
        return bits == 4 ? Encoding::Rle4 : Encoding::Unsupported;
    case BiBitFields:
        return bits == 16 || bits == 32 ? Encoding::Masked : Encoding::Unsupported;
    default:
        return Encoding::Unsupported;
    }
}

// Bytes of one uncompressed row in the file, and from one row's start to the next one's
// (rows are filled to a multiple of 4 bytes).
std::uint64_t RowBytes(std::uint64_t width, std::uint64_t bits) { return (width * bits + 7) / 8; }
std::uint64_t RowStride(std::uint64_t width, std::uint64_t bits) {
    return (width * bits + 31) / 32 * 4;
}

// Whether the file can hold the pixel data from start on: every uncompressed row (the last
// row's fill may be missing), or an RLE stream of at least its shortest possible length.
// Sides of up to 2^31 and up to 32 bits per pixel cannot overflow here.
bool PixelDataFits(ByteView bytes, std::uint64_t start, Encoding encoding, std::uint64_t bits,
                   std::uint64_t width, std::uint64_t rows) {
    if (encoding == Encoding::Rle8 || encoding == Encoding::Rle4)
        return bytes.Contains(start, MinRleBytes);
    const std::uint64_t rowBytes = RowBytes(width, bits);
    if (!bytes.Contains(start, rowBytes)) return false;
    return rows - 1 <= (bytes.size - start - rowBytes) / RowStride(width, bits);
}

// Uncompressed rows, each filled to a multiple of 4 bytes; PixelDataFits has seen that the
// file holds them.
bool DecodeRows(ByteView bytes, std::uint64_t start, const DibHeader& header, Encoding encoding,
                const Palette& palette, const ColorMasks& masks, Canvas& canvas) {
    const std::uint64_t bits = header.bitCount;
    const std::uint64_t stride = RowStride(canvas.width, bits);

    for (std::uint64_t row = 0; row < canvas.rows; ++row) {
        const std::uint64_t rowStart = start + row * stride;
        for (std::uint64_t x = 0; x < canvas.width; ++x) {
            Rgb color{};
            switch (encoding) {
            case Encoding::Indexed: {
                const std::uint64_t bit = x * bits;
                const std::uint32_t byte = bytes.U8(rowStart + bit / 8);
                const std::uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                color = palette[index];
                break;
            }
            case Encoding::Masked:
                color = masks.Apply(bits == 16 ? bytes.U16(rowStart + x * 2)
                                               : bytes.U32(rowStart + x * 4));
                break;
            case Encoding::Rgb24: {
                const std::uint64_t p = rowStart + x * 3;
                color = {bytes.U8(p + 2), bytes.U8(p + 1), bytes.U8(p)};
                break;
            }
            default:
                return false;
            }
            canvas.Set(x, row, color);
        }
    }
    return true;
}

// The compressed stream, from the pixel offset to the end of the file.
struct ByteStream {
    ByteView bytes;
    std::uint64_t position;

    bool Next(std::uint8_t& value) {
        if (position >= bytes.size) return false;
        value = bytes.U8(position++);
        return true;
    }
};

// RLE8 (indexBits 8) or RLE4 (indexBits 4). A code pair is a run (count, colour) or, with
// count 0: 0 end of line, 1 end of bitmap, 2 delta (dx, dy), n >= 3 n literal indexes padded
// to an even number of bytes. Runs beyond a row's end are dropped, decoding stops above the
// top row. A stream that ends before the last row is complete is refused.
bool DecodeRle(ByteView bytes, std::uint64_t start, unsigned indexBits, const Palette& palette,
               Canvas& canvas) {
    ByteStream in{bytes, start};
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    const auto complete = [&] {
        return y >= canvas.rows || (y == canvas.rows - 1 && x >= canvas.width);
    };
    const auto indexAt = [&](std::uint8_t byte, unsigned i) -> std::uint32_t {
        if (indexBits == 8) return byte;
        return i % 2 == 0 ? byte >> 4 : byte & 0x0F;
    };

    while (y < canvas.rows) {
        std::uint8_t count = 0;
        std::uint8_t value = 0;
        if (!in.Next(count) || !in.Next(value)) return complete();
        if (count > 0) {
            for (unsigned i = 0; i < count; ++i, ++x) canvas.Set(x, y, palette[indexAt(value, i)]);
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            ++y;
            break;
        case 1:
            return true;
        case 2: {
            std::uint8_t dx = 0;
            std::uint8_t dy = 0;
            if (!in.Next(dx) || !in.Next(dy)) return complete();
            x += dx;
            y += dy;
            break;
        }
        default: {
            const unsigned literalBytes = indexBits == 8 ? value : (value + 1u) / 2;
            std::uint8_t byte = 0;
            for (unsigned i = 0; i < value; ++i, ++x) {
                if ((indexBits == 8 || i % 2 == 0) && !in.Next(byte)) return complete();
                canvas.Set(x, y, palette[indexAt(byte, i)]);
            }
            if (literalBytes % 2 != 0 && !in.Next(byte)) return complete();
            break;
        }
        }
    }
    return true;
}

// Reads the stored header at offset; false when the file is too short for it. The size
// field must already be known to be 12 or 40.
bool ReadStoredHeader(ByteView bytes, std::uint64_t offset, DibHeader& header) {
    header = {};
    header.size = bytes.U32(offset);
    if (!bytes.Contains(offset, header.size)) return false;
    if (header.size == CoreHeaderSize) {
        header.width = bytes.U16(offset + 4);
        header.height = bytes.U16(offset + 6);
        header.planes = bytes.U16(offset + 8);
        header.bitCount = bytes.U16(offset + 10);
        return true;
    }
    header.width = static_cast<std::int32_t>(bytes.U32(offset + 4));
    header.height = static_cast<std::int32_t>(bytes.U32(offset + 8));
    header.planes = bytes.U16(offset + 12);
    header.bitCount = bytes.U16(offset + 14);
    header.compression = bytes.U32(offset + 16);
    header.imageSize = bytes.U32(offset + 20);
    header.xPelsPerMeter = static_cast<std::int32_t>(bytes.U32(offset + 24));
    header.yPelsPerMeter = static_cast<std::int32_t>(bytes.U32(offset + 28));
    header.colorsUsed = bytes.U32(offset + 32);
    header.colorsImportant = bytes.U32(offset + 36);
    return true;
}

// Decodes the file's bytes, or names what is wrong in failure and gives nothing. heldBytes
// is what the reader holds for the file, for the load budget.
RgbImage* DecodeDib(ByteView bytes, std::uint64_t heldBytes, std::int32_t maxTextureSide,
                    DibFailure& failure) {
    const bool hasFileHeader = bytes.Contains(0, 2) && bytes.U8(0) == 'B' && bytes.U8(1) == 'M';
    const std::uint64_t headerStart = hasFileHeader ? FileHeaderSize : 0;
    failure = ConversionError;
    if (!bytes.Contains(headerStart, 4)) return nullptr;

    const std::uint32_t headerSize = bytes.U32(headerStart);
    if (headerSize != CoreHeaderSize && headerSize != InfoHeaderSize) {
        failure = UnknownFormat;
        return nullptr;
    }
    DibHeader stored;
    if (!ReadStoredHeader(bytes, headerStart, stored)) return nullptr;
    const DibHeader header = ConvertDibHeader(stored);

    if (header.width <= 0 || header.height == 0) return nullptr;
    const auto width = static_cast<std::uint64_t>(header.width);
    const std::uint64_t rows = header.height < 0 ? -std::int64_t{header.height} : header.height;
    if (TextureLoadBytes(heldBytes, width, rows, 3, maxTextureSide) > LoadBytesLeft()) {
        failure = OutOfMemory;
        return nullptr;
    }
    const Encoding encoding = EncodingOf(header);
    if (encoding == Encoding::Unsupported) return nullptr;

    std::uint64_t tableStart = headerStart + headerSize;
    ColorMasks masks = ColorMasks::Default(header.bitCount);
    if (header.compression == BiBitFields) {
        if (!bytes.Contains(tableStart, MaskBytes)) return nullptr;
        masks = {ChannelMask::From(bytes.U32(tableStart)),
                 ChannelMask::From(bytes.U32(tableStart + 4)),
                 ChannelMask::From(bytes.U32(tableStart + 8))};
        tableStart += MaskBytes;
    }

    const std::uint16_t count = PaletteEntryCount(stored);
    const std::uint64_t entrySize = headerSize == CoreHeaderSize ? 3 : 4;
    if (!bytes.Contains(tableStart, count * entrySize)) return nullptr;
    Palette palette;
    palette.count = count < palette.entries.size() ? count : palette.entries.size();
    for (std::uint32_t i = 0; i < palette.count; ++i) {
        const std::uint64_t p = tableStart + i * entrySize;
        palette.entries[i] = {bytes.U8(p + 2), bytes.U8(p + 1), bytes.U8(p)};
    }
    const std::uint64_t pixelStart =
        hasFileHeader ? bytes.U32(10) : tableStart + count * entrySize;
    if (!PixelDataFits(bytes, pixelStart, encoding, header.bitCount, width, rows)) return nullptr;

    auto* pixels = static_cast<std::uint8_t*>(std::malloc(width * rows * 3));
    if (!pixels) {
        failure = OutOfMemory;
        return nullptr;
    }
    Canvas canvas{pixels, width, rows, header.height < 0};
    bool decoded = false;
    if (encoding == Encoding::Rle8 || encoding == Encoding::Rle4) {
        canvas.Fill(palette[0]);
        decoded = DecodeRle(bytes, pixelStart, encoding == Encoding::Rle8 ? 8 : 4, palette, canvas);
    } else {
        decoded = DecodeRows(bytes, pixelStart, header, encoding, palette, masks, canvas);
    }
    if (!decoded) {
        std::free(pixels);
        return nullptr;
    }

    auto* image = static_cast<RgbImage*>(std::malloc(sizeof(RgbImage)));
    if (!image) {
        std::free(pixels);
        failure = OutOfMemory;
        return nullptr;
    }
    image->width = header.width;
    image->height = static_cast<std::int32_t>(rows);
    image->pixels = pixels;
    return image;
}

}  // namespace

std::uint16_t PaletteEntryCount(const DibHeader& header) {
    std::uint32_t indexable = 0;  // entries the bit count can reach; 0: no palette is indexed
    switch (header.bitCount) {
    case 1: indexable = 2; break;
    case 4: indexable = 16; break;
    case 8: indexable = 256; break;
    default: break;
    }
    if (header.size == CoreHeaderSize || header.colorsUsed == 0)
        return static_cast<std::uint16_t>(indexable);
    if (indexable != 0 && header.colorsUsed > indexable)
        return static_cast<std::uint16_t>(indexable);
    return static_cast<std::uint16_t>(header.colorsUsed);
}

DibHeader ConvertDibHeader(const DibHeader& stored) {
    const std::uint16_t count = PaletteEntryCount(stored);
    DibHeader converted = stored;
    converted.size = InfoHeaderSize;
    if (stored.size == CoreHeaderSize) {
        converted.compression = BiRgb;
        converted.imageSize = 0;
        converted.xPelsPerMeter = 0;
        converted.yPelsPerMeter = 0;
        converted.colorsImportant = count;
    }
    converted.colorsUsed = count;
    if (converted.imageSize == 0) {
        const auto width = static_cast<std::uint32_t>(converted.width);
        const auto height = static_cast<std::uint32_t>(converted.height);
        converted.imageSize = (width * converted.bitCount + 7) / 8 * height;
    }
    return converted;
}

RgbImage* ReadDibFile(const char* path, std::int32_t maxTextureSide, LoadReason* why) {
    const LoadScope scope;
    FileBytes file;
    LoadReason unreadable{"the file cannot be opened.", ""};
    const FileRead read = path ? ReadWholeFile(path, file, unreadable) : FileRead::Unreadable;
    if (read == FileRead::TooLarge) {
        GiveReason(why, {OutOfMemory.english, OutOfMemory.slovak});
        return nullptr;
    }
    if (read == FileRead::Unreadable) {
        GiveReason(why, std::move(unreadable));
        return nullptr;
    }
    DibFailure failure = ConversionError;
    RgbImage* image = DecodeDib(file.View(), file.capacity, maxTextureSide, failure);
    if (!image) GiveReason(why, {failure.english, failure.slovak});
    return image;
}
