/*
 * Gives the program's name and version as compile-time constants; the version texts are separate
 * literals, so change them together with the numbers.
 */
#pragma once

#include <string_view>

namespace nestry {

inline constexpr std::string_view kProductName = "Nestry";
inline constexpr int kMajorVersion = 2;
inline constexpr int kMinorVersion = 0;
inline constexpr int kBugVersion = 0;
inline constexpr int kNonReleaseVersion = 0;
inline constexpr int kStageCode = 3;  // final release
inline constexpr std::string_view kShortVersion = "2.0";
inline constexpr std::string_view kLongVersion =
    "Nestry 2.0, copyright \u00a9 2026 the Nestry developers";

}  // namespace nestry
