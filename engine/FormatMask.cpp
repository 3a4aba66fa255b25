#include "FormatMask.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace nestry {

namespace {

// The parts of a mask: its integer and fraction places, and how many of each always show.
struct MaskParts {
    std::size_t minIntegerDigits;
    std::size_t fractionPlaces;
    std::size_t minFractionDigits;
};

MaskParts partsOf(std::string_view mask) {
    const std::size_t point = mask.find('.');
    const std::string_view integerMask = mask.substr(0, point);
    const std::string_view fractionMask =
        point == std::string_view::npos ? std::string_view{} : mask.substr(point + 1);
    return {static_cast<std::size_t>(std::count(integerMask.begin(), integerMask.end(), '0')),
            fractionMask.size(),
            static_cast<std::size_t>(std::count(fractionMask.begin(), fractionMask.end(), '0'))};
}

// The text of a value already rounded to the mask's places: its digits before and after the
// point, and its sign.
std::string shown(bool negative, std::string_view integer, std::string_view fraction,
                  const MaskParts& parts) {
    const bool isZero = integer.find_first_not_of('0') == std::string_view::npos &&
                        fraction.find_first_not_of('0') == std::string_view::npos;

    while (fraction.size() > parts.minFractionDigits && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    while (!integer.empty() && integer.front() == '0') {
        integer.remove_prefix(1);
    }

    std::string text;
    if (negative && !isZero) {
        text += '-';
    }
    if (integer.size() < parts.minIntegerDigits) {
        text.append(parts.minIntegerDigits - integer.size(), '0');
    }
    text += integer;
    if (!fraction.empty()) {
        text += '.';
        text += fraction;
        if (fraction.size() < parts.minFractionDigits) {
            text.append(parts.minFractionDigits - fraction.size(), '0');
        }
    }
    if (text.empty()) {
        return std::string(1, '0');
    }
    return text;
}

}  // namespace

std::string formatMask(double value, std::string_view mask) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Inf" : "Inf";
    }

    const MaskParts parts = partsOf(mask);
    // A double's exact binary value ends by the 1074th place; any places beyond are zeros,
    // added by shown() where the mask asks for them.
    constexpr std::size_t kMaxPlaces = 1074;
    const int places = static_cast<int>(std::min(parts.fractionPlaces, kMaxPlaces));

    // Room for the largest double with the most places: 309 digits, the point, 1074 places.
    char buffer[309 + 1 + kMaxPlaces];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, places);
    if (result.ec != std::errc{}) {
        return "NaN";  // the room above rules this out; should it fail, show no unwritten bytes
    }
    const std::string_view rounded(buffer, static_cast<std::size_t>(result.ptr - buffer));
    const std::size_t point = rounded.find('.');
    return shown(value < 0, rounded.substr(0, point),
                 point == std::string_view::npos ? std::string_view{} : rounded.substr(point + 1),
                 parts);
}

std::string formatMask(std::int64_t value, std::string_view mask) {
    const MaskParts parts = partsOf(mask);
    // The magnitude as unsigned, which holds that of the most negative value too.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    char buffer[20];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude);
    // A whole number has only zeros after the point: as many as always show.
    const std::string zeros(parts.minFractionDigits, '0');
    return shown(value < 0, std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)),
                 zeros, parts);
}

}  // namespace nestry
