#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nestry {

// Formats a value under a numeric mask of '#' (digit shown when significant), '0' (digit always
// shown) and '.' (the decimal point, always a point whatever the locale).
//
// The value is rounded to the mask's fraction places as printf rounds the exact binary value.
// An integer part wider than the mask shows all its digits; a value below 1 shows no digit
// before the point unless the mask has a '0' there; trailing '#' fraction digits that are zero
// are dropped, and so is a point with no digit after it. A value below zero gets a leading
// minus, also where it rounds to zero (-.000 beside the warning of a negative scaled
// difference, as printf keeps the sign); minus zero gets none. Infinities show as "Inf" and
// "-Inf", not-a-number as "NaN". A value that would leave nothing at all to show reads "0"
// ("-0" below zero). Any mask is safe: past a double's last binary place (the 1074th) only
// zeros follow, and a character other than '0' counts as '#'.
std::string formatMask(double value, std::string_view mask);

// A mask as formatMask reads it: the digits it always shows before the point, its places after
// the point and how many of those it always shows.
struct MaskParts {
    std::size_t minIntegerDigits = 0;
    std::size_t fractionPlaces = 0;
    std::size_t minFractionDigits = 0;
};

constexpr MaskParts partsOf(std::string_view mask) {
    MaskParts parts;
    bool inFraction = false;
    for (char c : mask) {
        if (inFraction) {
            ++parts.fractionPlaces;
            parts.minFractionDigits += c == '0' ? 1 : 0;
        } else if (c == '.') {
            inFraction = true;
        } else {
            parts.minIntegerDigits += c == '0' ? 1 : 0;
        }
    }
    return parts;
}

// The same, the mask taken apart beforehand: a batch formats a million values under one mask.
std::string formatMask(double value, const MaskParts& parts);

// A whole number under the same rules, exactly: no digit of it passes through a double.
std::string formatMask(std::int64_t value, std::string_view mask);

}  // namespace nestry
