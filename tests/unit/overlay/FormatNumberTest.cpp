#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "scene/Scene.h"

namespace {

struct FormatCase {
    double value;
    const char* text;
};

std::string Format(double value) {
    char buffer[FormatNumberSize + 8];
    std::memset(buffer, '#', sizeof buffer);
    FormatNumber(value, buffer);
    EXPECT_LT(std::strlen(buffer), static_cast<std::size_t>(FormatNumberSize));
    for (std::size_t i = FormatNumberSize; i < sizeof buffer; ++i)
        EXPECT_EQ(buffer[i], '#') << "written past the documented size";
    return buffer;
}

class FormatNumberTest : public ::testing::TestWithParam<FormatCase> {};

// The case's name is the text it expects, spelled for a test name ("-9.99e-002" reads
// Minus9p99eMinus002), with its index so that equal texts stay apart.
std::string CaseName(const ::testing::TestParamInfo<FormatCase>& info) {
    std::string name = "Gives";
    for (const char* c = info.param.text; *c; ++c) {
        if (*c == '.') name += 'p';
        else if (*c == '-') name += "Minus";
        else if (*c == '+') name += "Plus";
        else name += *c;
    }
    return name + "_" + std::to_string(info.index);
}

TEST_P(FormatNumberTest, WritesFourSignificantDigits) {
    EXPECT_EQ(Format(GetParam().value), GetParam().text) << "value " << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, FormatNumberTest,
    ::testing::Values(FormatCase{200, "200."}, FormatCase{60, "60."}, FormatCase{59.5, "59.5"},
                      FormatCase{0.5, "0.5"}, FormatCase{0, "0."}, FormatCase{0.05, "5.e-002"},
                      FormatCase{20000, "2.e+004"}, FormatCase{1000, "1000"},
                      FormatCase{1234.4, "1234"}, FormatCase{9999.4, "9999"},
                      FormatCase{100000, "1.e+005"}, FormatCase{0.25, "0.25"},
                      FormatCase{3.14159265, "3.142"}, FormatCase{16.667, "16.67"}),
    CaseName);

// Fixed notation covers decimal exponents -1 to 3, that is 0.1 <= |value| < 10000.
INSTANTIATE_TEST_SUITE_P(
    NotationBoundaries, FormatNumberTest,
    ::testing::Values(FormatCase{0.1, "0.1"}, FormatCase{0.0999, "9.99e-002"},
                      FormatCase{0.09999, "9.999e-002"}, FormatCase{9999, "9999"},
                      FormatCase{10000, "1.e+004"}, FormatCase{12345, "1.235e+004"},
                      FormatCase{1e-300, "1.e-300"}, FormatCase{1.7976931348623157e308,
                                                               "1.798e+308"},
                      FormatCase{4.9406564584124654e-324, "4.941e-324"}),
    CaseName);

// A negative value is its magnitude's text after a "-"; negative zero is zero.
INSTANTIATE_TEST_SUITE_P(
    NegativeValues, FormatNumberTest,
    ::testing::Values(FormatCase{-59.5, "-59.5"}, FormatCase{-0.1, "-0.1"},
                      FormatCase{-0.0999, "-9.99e-002"}, FormatCase{-10000, "-1.e+004"},
                      FormatCase{-1234.5, "-1235"}, FormatCase{-0.0, "0."},
                      FormatCase{-1.7976931348623157e308, "-1.798e+308"}),
    CaseName);

// Halves are rounded up: only ties that are exact in binary can show it (1234.5, 10.125).
INSTANTIATE_TEST_SUITE_P(
    Rounding, FormatNumberTest,
    ::testing::Values(FormatCase{1234.5, "1235"}, FormatCase{10.125, "10.13"},
                      FormatCase{0.15625, "0.1563"}, FormatCase{2.0625, "2.063"},
                      FormatCase{59.94, "59.94"}, FormatCase{0.099949, "9.995e-002"}),
    CaseName);

// The notation follows the exponent of the leading digit before rounding. A carry into a new
// digit keeps that notation: fixed with no decimals gives five digits, exponential moves the
// carry into the exponent.
INSTANTIATE_TEST_SUITE_P(
    CarryIntoNewDigit, FormatNumberTest,
    ::testing::Values(FormatCase{9999.6, "10000"}, FormatCase{999.96, "1000."},
                      FormatCase{0.099996, "1.e-001"}, FormatCase{99999.6, "1.e+005"},
                      FormatCase{0.99996, "1."}, FormatCase{-9999.6, "-10000"}),
    CaseName);

// Not numbers in the usual sense, but an infinite frame rate after a zero-length frame is
// possible, and the buffer must hold whatever comes.
INSTANTIATE_TEST_SUITE_P(
    NonFinite, FormatNumberTest,
    ::testing::Values(FormatCase{std::numeric_limits<double>::infinity(), "inf"},
                      FormatCase{-std::numeric_limits<double>::infinity(), "-inf"},
                      FormatCase{std::numeric_limits<double>::quiet_NaN(), "nan"}),
    CaseName);

}  // namespace
