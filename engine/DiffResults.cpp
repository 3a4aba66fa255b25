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

// The numerator a - b of the scaling correction, or an exact 0 where it is rounding noise.
//
// a and b come from four chi-square texts. A program that computes in doubles prints at most
// 15 significant digits that mean anything, so each text may be off by half a unit in its 15th
// digit, up to 5e-15 of itself (22.5 units of 2^-52); a scaling factor, the quotient of two
// texts, carries up to twice that, and a and b each carry their factor's error, so their
// difference may be off by up to about 2e-14 of the larger (90 units of 2^-52), and our own
// three roundings in each add a few units more. Below 128 units of 2^-52 of the larger term
// (2.8e-14 of it, the first power of two past that bound) the difference, its sign included,
// is noise: such a correction would turn any ML difference into a huge scaled one with a
// probability of .0001. Real values, a few digits each, are either equal or differ far above
// this. Infinite or NaN terms are left alone: their difference is no rounding noise.
double correctionNumerator(double a, double b) {
    constexpr double kNoise = 128 * std::numeric_limits<double>::epsilon();
    const double difference = a - b;
    if (std::isfinite(a) && std::isfinite(b) &&
        std::fabs(difference) <= kNoise * std::max(std::fabs(a), std::fabs(b))) {
        return 0.0;
    }
    return difference;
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
            const double cd = correctionNumerator(a, b) / static_cast<double>(r.RDF);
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
