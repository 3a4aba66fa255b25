#include "FormatMask.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nestry {

namespace {

// The text of a value already rounded to the mask's places: its digits before and after the
// point, and its sign: a negative value keeps its minus however it rounds.
std::string shown(bool negative, std::string_view integer, std::string_view fraction,
                  const MaskParts& parts) {
    while (fraction.size() > parts.minFractionDigits && fraction.back() == '0') {
        fraction.remove_suffix(1);
    }
    while (!integer.empty() && integer.front() == '0') {
        integer.remove_prefix(1);
    }

    // Made at its size at once: zeros where the mask shows them, the digits in between.
    const std::size_t leading =
        integer.size() < parts.minIntegerDigits ? parts.minIntegerDigits - integer.size() : 0;
    const std::size_t trailing =
        fraction.size() < parts.minFractionDigits ? parts.minFractionDigits - fraction.size() : 0;
    const std::size_t digits =
        leading + integer.size() + (fraction.empty() ? 0 : 1 + fraction.size() + trailing);
    if (digits == 0) {
        return negative ? "-0" : "0";
    }
    std::string text((negative ? 1 : 0) + digits, '0');
    char* at = text.data();
    if (negative) {
        *at++ = '-';
    }
    at = std::copy(integer.begin(), integer.end(), at + leading);
    if (!fraction.empty()) {
        *at++ = '.';
        std::copy(fraction.begin(), fraction.end(), at);
    }
    return text;
}

// The magnitude in units of its last place, 10^-places, rounded as printf rounds the exact binary
// value (ties to even), where the magnitude is below 2^53, there are at most 15 places and the
// units fit 64 bits: the results of a request, at a fraction of to_chars' cost. Nothing else.
std::optional<std::uint64_t> exactUnits(double magnitude, int places) {
    constexpr int kMostPlaces = 15;
    if (!(magnitude < 0x1p53) || places > kMostPlaces) {
        return std::nullopt;
    }
    static constexpr auto kPowers = [] {
        std::array<std::uint64_t, kMostPlaces + 1> powers{};
        std::uint64_t power = 1;
        for (std::uint64_t& each : powers) {
            each = power;
            power *= 10;
        }
        return powers;
    }();
    // magnitude = mantissa * 2^-shift exactly; below 2^53 the shift is never negative.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const int biased = static_cast<int>(bits >> 52);
    const std::uint64_t mantissa =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (biased > 0 ? std::uint64_t{1} << 52 : 0);
    const int shift = biased > 0 ? 1075 - biased : 1074;
    // Below 2^103: 53 bits of mantissa times at most 50 bits of the power.
    const __uint128_t scaled = static_cast<__uint128_t>(mantissa) * kPowers[places];
    if (shift >= 128) {
        return 0;  // below half a unit
    }
    __uint128_t units = scaled >> shift;
    if (shift > 0) {
        const __uint128_t rest = scaled & ((static_cast<__uint128_t>(1) << shift) - 1);
        const __uint128_t half = static_cast<__uint128_t>(1) << (shift - 1);
        if (rest > half || (rest == half && (units & 1) != 0)) {
            ++units;
        }
    }
    if (units >> 64 != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(units);
}

// The text of a magnitude in whole units of its last place, under shown()'s rules, made from
// the units themselves: places the mask need not show are dropped where they end in zeros, and
// the digits are written where they stand, with zeros where the mask shows them.
std::string shownUnits(bool negative, std::uint64_t units, std::size_t places,
                       const MaskParts& parts) {
    std::size_t kept = places;
    while (kept > parts.minFractionDigits && units % 10 == 0) {
        units /= 10;
        --kept;
    }
    char digits[20];
    const auto count =
        static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, units).ptr - digits);
    const std::size_t integerDigits = count > kept ? count - kept : 0;
    const std::size_t fractionDigits = count - integerDigits;
    const std::size_t leading =
        parts.minIntegerDigits > integerDigits ? parts.minIntegerDigits - integerDigits : 0;
    // Never empty: without places, the units' digits stand before the point, "0" for none.
    const std::size_t size =
        (negative ? 1 : 0) + leading + integerDigits + (kept > 0 ? 1 + kept : 0);
    std::string text(size, '0');
    char* at = text.data();
    if (negative) {
        *at++ = '-';
    }
    at = std::copy(digits, digits + integerDigits, at + leading);
    if (kept > 0) {
        *at++ = '.';
        std::copy(digits + integerDigits, digits + integerDigits + fractionDigits,
                  at + kept - fractionDigits);
    }
    return text;
}

}  // namespace

std::string formatMask(double value, std::string_view mask) {
    return formatMask(value, partsOf(mask));
}

std::string formatMask(double value, const MaskParts& parts) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-Inf" : "Inf";
    }

    // A double's exact binary value ends by the 1074th place; any places beyond are zeros,
    // added by shown() where the mask asks for them.
    constexpr std::size_t kMaxPlaces = 1074;
    const int places = static_cast<int>(std::min(parts.fractionPlaces, kMaxPlaces));

    if (const auto units = exactUnits(std::fabs(value), places)) {
        return shownUnits(value < 0, *units, static_cast<std::size_t>(places), parts);
    }
    // Room for the largest double with the most places: 309 digits, the point, 1074 places.
    char buffer[309 + 1 + kMaxPlaces];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::fixed, places);
    if (result.ec != std::errc{}) {
        return "NaN";  // the room above rules this out; should it fail, show no unwritten bytes
    }
    const std::string_view rounded(buffer, static_cast<std::size_t>(result.ptr - buffer));
    // The point, where there are places, stands just before them.
    const std::size_t fractionWithPoint = places > 0 ? static_cast<std::size_t>(places) + 1 : 0;
    const std::size_t integerDigits = rounded.size() - fractionWithPoint;
    const std::string_view fraction =
        fractionWithPoint > 0 ? rounded.substr(integerDigits + 1) : std::string_view{};
    const bool negative = value < 0;
    return shown(negative, rounded.substr(0, integerDigits), fraction, parts);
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
