/*
 * Converts a name from UTF-8 to Windows-1250, all or nothing. Each character is decoded, then
 * looked up in the code page, and the first to fail either step makes the whole name come back as
 * its original bytes. No state is kept between calls.
 */
#include "assets/NameText.h"

#include <cstddef>
#include <cstdint>

namespace {

// The characters of Windows-1250 bytes 0x80 to 0xFF; 0 where the code page has none.
constexpr std::uint16_t UpperHalf[128] = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// The next UTF-8 character of text from i on, i moved past it; false when the bytes there
// are no valid UTF-8 (a stray continuation byte, a short or overlong sequence, a surrogate).
bool NextCharacter(const std::string& text, std::size_t& i, std::uint32_t& character) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) {
        character = lead;
        ++i;
        return true;
    }
    // C0 and C1 could only begin overlong forms, and leads above F4 only values past 0x10FFFF, so
    // both fall through to the refusal.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
        character = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
        character = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
        character = lead & 0x07;
    } else {
        return false;
    }
    // i is below the size here, so the subtraction cannot wrap; the check keeps the reads below
    // inside the text.
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80) return false;
        // Six payload bits join per byte: C5 A1 gives 5, then 5 x 64 + 0x21 = 0x161.
        character = character << 6 | (next & 0x3F);
    }
    // The lead alone does not exclude overlong forms: E0 80 80 decodes to 0, below the 0x800 that
    // three bytes require.
    if (character < least || character > 0x10FFFF ||
        (character >= 0xD800 && character <= 0xDFFF))
        return false;
    i += length;
    return true;
}

// The Windows-1250 byte of a character; false when the code page has none for it.
bool Cp1250Byte(std::uint32_t character, char& out) {
    if (character < 0x80) {
        out = static_cast<char>(character);
        return true;
    }
    // Characters here are at least 0x80, so the table's 0 entries never match. 0x161 stands at
    // index 26 and becomes byte 0x9A.
    for (std::size_t k = 0; k < 128; ++k) {
        if (UpperHalf[k] == character) {
            out = static_cast<char>(0x80 + k);
            return true;
        }
    }
    return false;
}

}  // namespace

std::string MessageTextOfName(const char* name) {
    // A null name counts as empty, since std::string must not be built from a null pointer.
    const std::string bytes = name ? name : "";
    std::string converted;
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        std::uint32_t character = 0;
        char out = 0;
        // NextCharacter advances i, which is why the loop header has no step.
        if (!NextCharacter(bytes, i, character) || !Cp1250Byte(character, out)) return bytes;
        beyondAscii = beyondAscii || character >= 0x80;
        converted.push_back(out);
    }
    return beyondAscii ? converted : bytes;
}
