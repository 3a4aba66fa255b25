#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "DiffRequest.h"

namespace nestry {

// Format masks of the result texts.
inline constexpr std::string_view kChiSquareMask = "######.000";
inline constexpr std::string_view kDfMask = "#####";
inline constexpr std::string_view kScaleFactorMask = "###.00000";
inline constexpr std::string_view kProbabilityMask = ".####";

// Results of one accepted request. Members a test does not fill stay 0, false or empty.
struct DiffResults {
    double RCHI = 0.0;     // ML chi-square difference, nested minus baseline
    std::int64_t RDF = 0;  // degrees-of-freedom difference, at least 1
    double BS = 0.0;       // scaling factor of the baseline model (SB; SB2010 when entered)
    double NS = 0.0;       // scaling factor of the nested model (SB, SB2010)
    double M10S = 0.0;     // scaling factor of M10 (SB2010)
    double RSBCHI = 0.0;   // Satorra-Bentler scaled difference (SB, SB2010)
    double RP = 0.0;       // probability of the tested difference, floored at .0001
    bool Warn = false;     // the scaled difference is negative (SB, SB2010)
    std::string RCHIText, RDFText, RPText;
    std::string BSText, NSText, M10SText, RSBCHIText;
};

// Expects the test, program and values of an accepted check.
DiffResults computeResults(TestType test, SemProgram program, const DiffValues& values);

// A result as it is shown: its caption and its text.
struct ShownResult {
    std::string_view name;     // the result member, as the window's field is named
    std::string_view caption;  // what the window labels it with
    std::string DiffResults::*text;
};

inline constexpr ShownResult kRCHIShown{"RCHI", "ML Diff", &DiffResults::RCHIText};
inline constexpr ShownResult kRDFShown{"RDF", "df Diff", &DiffResults::RDFText};
inline constexpr ShownResult kBSShown{"BS", "Baseline ML Scale factor", &DiffResults::BSText};
inline constexpr ShownResult kNSShown{"NS", "Nested ML Scale factor", &DiffResults::NSText};
inline constexpr ShownResult kM10SShown{"M10S", "M10 ML Scale factor", &DiffResults::M10SText};
inline constexpr ShownResult kRSBCHIShown{"RSBCHI", "SB Diff", &DiffResults::RSBCHIText};
inline constexpr ShownResult kRPShown{"RP", "Probability", &DiffResults::RPText};

// The results a test shows, labelled as the window labels them: the differences first, the
// probability last. None without a test. The 2010 test, which the window does not offer, has
// the results of SB and M10's scale factor; its baseline factor is empty when not entered.
std::span<const ShownResult> shownResults(TestType test);

// Shown with the results when Warn is set. A negative 2010 test means that the M10 values do
// not belong to the baseline model restricted to the nested model's estimates.
inline constexpr std::string_view kNegativeWarning = "Warning: Negative chi-square difference";

}  // namespace nestry
