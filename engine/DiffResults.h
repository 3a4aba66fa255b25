#pragma once

#include <cstdint>
#include <string>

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
    double BS = 0.0;       // scaling factor of the baseline model (SB)
    double NS = 0.0;       // scaling factor of the nested model (SB)
    double RSBCHI = 0.0;   // Satorra-Bentler scaled difference (SB)
    double RP = 0.0;       // probability of the tested difference, floored at .0001
    bool Warn = false;     // the scaled difference is negative (SB)
    std::string RCHIText, RDFText, RPText;
    std::string BSText, NSText, RSBCHIText;
};

// Expects the test, program and values of an accepted check; an SB test runs the scaled
// difference, any other the plain ML difference.
DiffResults computeResults(TestType test, SemProgram program, const DiffValues& values);

}  // namespace nestry
