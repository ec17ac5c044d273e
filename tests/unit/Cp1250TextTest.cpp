#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Platform.h"

namespace {

struct TextCase {
    const char* name;
    std::string text;      // as the program hands it to a message box
    std::string expected;  // UTF-8
};

void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

// The program's Windows-1250 texts are converted; a UTF-8 name inside one (as the system gave
// it) is taken as its bytes are, so no byte is converted twice.
class Cp1250TextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(Cp1250TextTest, EveryByteIsConvertedOnce) {
    EXPECT_EQ(platform::Cp1250ToUtf8(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp1250TextTest,
    ::testing::Values(
        TextCase{"Ascii", "Chyba pri tvorbe okna.", "Chyba pri tvorbe okna."},
        TextCase{"Slovak", "Chyba na\xe8\xedtania obr\xe1zka.",
                 "Chyba na\xc4\x8d\xc3\xadtania obr\xc3\xa1zka."},
        TextCase{"SlovakLetters", "\x9e\xbe\x8a\x9a\xe8\xc8", "\xc5\xbe\xc4\xbe\xc5\xa0\xc5\xa1\xc4\x8d\xc4\x8c"},
        TextCase{"Utf8NameInAWindows1250Text",
                 "data/\xe6\x97\xa5\xe6\x9c\xac.bmp: Chyba na\xe8\xedtania obr\xe1zka.",
                 "data/\xe6\x97\xa5\xe6\x9c\xac.bmp: Chyba na\xc4\x8d\xc3\xadtania obr\xc3\xa1zka."},
        TextCase{"FourByteUtf8", "a\xf0\x9f\x99\x82z", "a\xf0\x9f\x99\x82z"},
        // A name at the end of the text: its last character ends the text too.
        TextCase{"EndsInATwoByteUtf8Character", "Chyba: data/\xc5\xbe", "Chyba: data/\xc5\xbe"},
        TextCase{"EndsInAThreeByteUtf8Character", "data/\xe6\x97\xa5", "data/\xe6\x97\xa5"},
        TextCase{"EndsInAFourByteUtf8Character", "data/\xf0\x9f\x99\x82", "data/\xf0\x9f\x99\x82"},
        TextCase{"OnlyAUtf8Character", "\xc3\xa1", "\xc3\xa1"},
        // Not UTF-8: a lead byte without its continuation, an overlong form, a surrogate.
        TextCase{"BrokenSequencesAreWindows1250", "\xc3z\xc0\xaf\xed\xa0\x80",
                 "\xc4\x82z\xc5\x94\xc5\xbb\xc3\xad\xc2\xa0\xe2\x82\xac"},
        // Overlong three- and four-byte forms (of U+0161 and U+0160): their bytes ŕ š ˇ, đ Š š ˇ.
        TextCase{"OverlongSequencesAreWindows1250", "\xe0\x9a\xa1 \xf0\x8a\x9a\xa1",
                 "\xc5\x95\xc5\xa1\xcb\x87 \xc4\x91\xc5\xa0\xc5\xa1\xcb\x87"},
        // A sequence cut short by the end of the text.
        TextCase{"CutShortAtTheEnd", "a\xc5", "a\xc4\xb9"},
        TextCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
