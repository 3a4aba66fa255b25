#include "DiffResults.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "FormatMask.h"
#include "ProbModule.h"

namespace nestry {

namespace {

// Probabilities below this show as the floor; a NaN passes through.
double floored(double p) {
    return .0001 > p ? .0001 : p;
}

// The unscaled chi-squares of the baseline and the nested model that the program's scaling
// factors divide by the SB chi-squares.
std::pair<double, double> unscaled(SemProgram program, const DiffValues& values) {
    switch (program) {
        case SemProgram::LISREL:
            return {values.NTWLSB, values.NTWLSN};
        case SemProgram::None:  // refused by the check
        case SemProgram::EQS:
        case SemProgram::Mplus:
            break;
    }
    return {values.BCHI, values.NCHI};
}

constexpr ShownResult kMLShown[] = {kRCHIShown, kRDFShown, kRPShown};
constexpr ShownResult kSBShown[] = {kRCHIShown, kRDFShown,    kBSShown,
                                    kNSShown,   kRSBCHIShown, kRPShown};

}  // namespace

DiffResults computeResults(TestType test, SemProgram program, const DiffValues& values) {
    DiffResults r;
    r.RCHI = values.NCHI - values.BCHI;
    r.RDF = dfDifference(values.NDF, values.BDF);

    switch (test) {
        case TestType::None:  // refused by the check; as ML, the plain difference
        case TestType::ML:
            r.RP = floored(ProbModule::x2prob(r.RCHI, r.RDF));
            break;
        case TestType::SB: {
            const auto [baseline, nested] = unscaled(program, values);
            r.BS = baseline / values.BSBCHI;
            r.NS = nested / values.NSBCHI;
            const double a = static_cast<double>(values.NDF) * r.NS;
            const double b = static_cast<double>(values.BDF) * r.BS;
            const double cd = (a - b) / static_cast<double>(r.RDF);
            // The numerator is the ML difference for every program; NTWLS values enter only
            // through the scaling factors.
            r.RSBCHI = r.RCHI / cd;
            r.RP = floored(ProbModule::x2prob(r.RSBCHI, r.RDF));
            r.Warn = r.RSBCHI < 0.0;
            r.BSText = formatMask(r.BS, kScaleFactorMask);
            r.NSText = formatMask(r.NS, kScaleFactorMask);
            r.RSBCHIText = formatMask(r.RSBCHI, kChiSquareMask);
            break;
        }
    }

    r.RCHIText = formatMask(r.RCHI, kChiSquareMask);
    r.RDFText = formatMask(r.RDF, kDfMask);
    r.RPText = formatMask(r.RP, kProbabilityMask);
    return r;
}

std::span<const ShownResult> shownResults(TestType test) {
    switch (test) {
        case TestType::None:
            return {};
        case TestType::ML:
            return kMLShown;
        case TestType::SB:
            return kSBShown;
    }
    return {};
}

}  // namespace nestry
