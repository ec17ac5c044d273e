#include <gtest/gtest.h>

#include <string>

#include "platform/Platform.h"

namespace {

struct TextCase {
    const char* name;
    std::string text;      // as the program hands it to a message box
    std::string expected;  // UTF-8
};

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
        // Not UTF-8: a lead byte without its continuation, an overlong form, a surrogate.
        TextCase{"BrokenSequencesAreWindows1250", "\xc3z\xc0\xaf\xed\xa0\x80",
                 "\xc4\x82z\xc5\x94\xc5\xbb\xc3\xad\xc2\xa0\xe2\x82\xac"},
        TextCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
