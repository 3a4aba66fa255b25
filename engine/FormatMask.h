#pragma once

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
// are dropped, and so is a point with no digit after it. A negative value gets a leading minus
// unless it rounds to zero. Infinities show as "Inf" and "-Inf", not-a-number as "NaN".
// A value that would leave nothing at all to show reads "0". Any mask is safe: past a double's
// last binary place (the 1074th) only zeros follow, and a character other than '0' counts as '#'.
std::string formatMask(double value, std::string_view mask);

// A whole number under the same rules, exactly: no digit of it passes through a double.
std::string formatMask(std::int64_t value, std::string_view mask);

}  // namespace nestry
