#include "FormatMask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace nestry {

std::string formatMask(double value, std::string_view mask) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Inf" : "Inf";
    }

    const std::size_t point = mask.find('.');
    const std::string_view integerMask = mask.substr(0, point);
    const std::string_view fractionMask =
        point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);
    const std::size_t minIntegerDigits = std::count(integerMask.begin(), integerMask.end(), '0');
    const std::size_t minFractionDigits = std::count(fractionMask.begin(), fractionMask.end(), '0');
    // A double's exact binary value ends by the 1074th place; any places beyond are zeros,
    // added below where the mask asks for them.
    constexpr std::size_t kMaxPlaces = 1074;
    const int places = static_cast<int>(std::min(fractionMask.size(), kMaxPlaces));

    // Room for the largest double with the most places: 309 digits, the point, 1074 places.
    char buffer[309 + 1 + kMaxPlaces];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, places);
    if (result.ec != std::errc{}) {
        return "NaN";  // the room above rules this out; should it fail, show no unwritten bytes
    }
    std::string_view rounded(buffer, static_cast<std::size_t>(result.ptr - buffer));

    const std::size_t roundedPoint = rounded.find('.');
    std::string_view integer = rounded.substr(0, roundedPoint);
    std::string_view fraction = roundedPoint == std::string_view::npos
                                    ? std::string_view{}
                                    : rounded.substr(roundedPoint + 1);

    const bool isZero = integer.find_first_not_of('0') == std::string_view::npos &&
                        fraction.find_first_not_of('0') == std::string_view::npos;

    while (fraction.size() > minFractionDigits && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    while (!integer.empty() && integer.front() == '0') {
        integer.remove_prefix(1);
    }

    std::string text;
    if (value < 0 && !isZero) {
        text += '-';
    }
    if (integer.size() < minIntegerDigits) {
        text.append(minIntegerDigits - integer.size(), '0');
    }
    text += integer;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
        if (fraction.size() < minFractionDigits) {
            text.append(minFractionDigits - fraction.size(), '0');
        }
    }
    if (text.empty()) {
        return std::string(1, '0');
    }
    return text;
}

}  // namespace nestry
