// The mask formatter over any double and any mask.
//
// Input: eight bytes of a double, then a byte choosing one of the engine's masks (below 128)
// or taking the rest of the input as the mask.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "DiffResults.h"
#include "FormatMask.h"
#include "Invariants.h"

using namespace nestry;
using fuzz::require;

namespace {

constexpr std::string_view kEngineMasks[] = {kChiSquareMask, kDfMask, kScaleFactorMask,
                                             kProbabilityMask};

std::size_t countZeros(std::string_view text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '0'));
}

// The text reads back as the value rounded to the mask's places, and shows at least the
// digits the mask's '0' places demand.
void checkNumber(double value, std::string_view mask, const std::string& text) {
    const std::size_t point = mask.find('.');
    const std::string_view integerMask = mask.substr(0, point);
    const std::string_view fractionMask =
        point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);

    const std::size_t textPoint = text.find('.');
    const std::string_view textNumber = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
    const std::size_t integerDigits = std::min(textNumber.find('.'), textNumber.size());
    const std::size_t fractionDigits =
        textPoint == std::string::npos ? 0 : text.size() - textPoint - 1;
    require(integerDigits >= countZeros(integerMask) || textNumber == "0",
            "fewer integer digits than the mask's '0' places", text);
    require(fractionDigits >= countZeros(fractionMask), "fewer decimals than the mask's '0' places",
            text);
    require(fractionDigits <= fractionMask.size(), "more decimals than the mask has places", text);
    require(text[0] != '-' || value < 0, "a minus on a value that is not negative", text);

    const auto shown = fuzz::parseDouble(text);
    require(shown.has_value(), "the text does not read as a number", text);
    const double places = static_cast<double>(fractionMask.size());
    const double halfUnit = places > 400 ? 0.0 : 0.5 * std::pow(10.0, -places);
    const double slack = 4 * std::fabs(value) * 0x1p-52 + 0x1p-1074;
    require(std::fabs(*shown - value) <= halfUnit * (1 + 1e-12) + slack,
            "the text is not the value rounded to the mask's places", text);
}

// The engine's masks are printf's "%.Nf" less what they leave out: the zero before the point,
// trailing zeros where the places are '#', the point with nothing after it, and the minus of
// minus zero. To the character, so that a rounding on the way of whole units that differs
// from printf's by one unit in the last place is caught.
void checkAsPrintf(double value, std::string_view mask, const std::string& text) {
    const std::size_t point = mask.find('.');
    const int places =
        point == std::string_view::npos ? 0 : static_cast<int>(mask.size() - point - 1);
    char printed[400];
    std::snprintf(printed, sizeof printed, "%.*f", places, value);
    std::string expected = printed;
    if (!(value < 0)) {
        expected.erase(0, expected.front() == '-' ? 1 : 0);
    }
    if (mask.find('#', point) != std::string_view::npos && places > 0) {
        while (expected.back() == '0') {
            expected.pop_back();
        }
        if (expected.back() == '.') {
            expected.pop_back();
        }
    }
    const std::size_t zero = expected.front() == '-' ? 1 : 0;
    if (expected.compare(zero, 2, "0.") == 0 && expected.size() > zero + 2) {
        expected.erase(zero, 1);
    }
    if (expected.empty() || expected == "-") {
        expected += "0";
    }
    require(text == expected, "the text is not printf's rounding under the mask", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 9) {
        return 0;
    }
    double value = 0.0;
    std::memcpy(&value, data, sizeof value);
    const std::uint8_t choice = data[8];
    const std::string_view mask =
        choice < 128 ? kEngineMasks[choice % std::size(kEngineMasks)]
                     : std::string_view(reinterpret_cast<const char*>(data) + 9, size - 9);

    const double start = fuzz::threadSeconds();
    const std::string text = formatMask(value, mask);
    fuzz::checkBoundedWork(start, 0.25, "formatting took more than 0.25 s");

    fuzz::checkResultText(text);
    if (std::isnan(value)) {
        require(text == "NaN", "NaN not shown as NaN", text);
    } else if (std::isinf(value)) {
        require(text == (value > 0 ? "Inf" : "-Inf"), "infinity not shown as Inf", text);
    } else {
        checkNumber(value, mask, text);
        if (choice < 128 && std::fabs(value) < 1e300) {
            checkAsPrintf(value, mask, text);
        }
    }
    if (mask == kProbabilityMask && value >= .0001 && value <= .9999) {
        fuzz::checkProbabilityText(text);
    }
    return 0;
}
