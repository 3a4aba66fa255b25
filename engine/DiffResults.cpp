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

// The unscaled chi-squares of the baseline model, the nested model and M10 that the program's
// scaling factors divide by the SB chi-squares.
struct Unscaled {
    double baseline, nested, m10;
};

Unscaled unscaled(SemProgram program, const DiffValues& values) {
    switch (program) {
        case SemProgram::LISREL:
            return {values.NTWLSB, values.NTWLSN, values.M10NTWLS};
        case SemProgram::None:  // refused by the check
        case SemProgram::EQS:
        case SemProgram::Mplus:
            break;
    }
    return {values.BCHI, values.NCHI, values.M10CHI};
}

// The numerator a - b of the scaling correction, or an exact 0 where it is rounding noise.
//
// a and b come from four chi-square texts (the baseline model's or M10's, and the nested
// model's). A program that computes in doubles prints at most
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

// The masks taken apart once, for the million rows of a batch.
constexpr MaskParts kChiSquareParts = partsOf(kChiSquareMask);
constexpr MaskParts kScaleFactorParts = partsOf(kScaleFactorMask);
constexpr MaskParts kProbabilityParts = partsOf(kProbabilityMask);

// The scaled difference of the ML difference and the nested factor already in r, its
// probability, its warning and their texts; b is the baseline's term of the scaling correction
// (a - b) / df difference, a being the nested df times the nested factor. The numerator is the
// ML difference for every program; NTWLS values enter only through the scaling factors.
void scale(DiffResults& r, const DiffValues& values, double b) {
    const double a = static_cast<double>(values.NDF) * r.NS;
    const double cd = correctionNumerator(a, b) / static_cast<double>(r.RDF);
    r.RSBCHI = r.RCHI / cd;
    r.RP = floored(ProbModule::x2prob(r.RSBCHI, r.RDF));
    r.Warn = r.RSBCHI < 0.0;
    r.NSText = formatMask(r.NS, kScaleFactorParts);
    r.RSBCHIText = formatMask(r.RSBCHI, kChiSquareParts);
}

constexpr ShownResult kMLShown[] = {kRCHIShown, kRDFShown, kRPShown};
constexpr ShownResult kSBShown[] = {kRCHIShown, kRDFShown,    kBSShown,
                                    kNSShown,   kRSBCHIShown, kRPShown};
constexpr ShownResult kSB2010Shown[] = {kRCHIShown, kRDFShown,    kBSShown, kNSShown,
                                        kM10SShown, kRSBCHIShown, kRPShown};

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
            const Unscaled u = unscaled(program, values);
            r.BS = u.baseline / values.BSBCHI;
            r.NS = u.nested / values.NSBCHI;
            r.BSText = formatMask(r.BS, kScaleFactorParts);
            scale(r, values, static_cast<double>(values.BDF) * r.BS);
            break;
        }
        case TestType::SB2010: {
            const Unscaled u = unscaled(program, values);
            if (values.baselineScaled) {
                r.BS = u.baseline / values.BSBCHI;
                r.BSText = formatMask(r.BS, kScaleFactorParts);
            }
            r.NS = u.nested / values.NSBCHI;
            r.M10S = u.m10 / values.M10SBCHI;
            r.M10SText = formatMask(r.M10S, kScaleFactorParts);
            // The baseline's term d1 c10 is the trace that M10's scaling factor divides by its
            // df. With a saturated baseline (d1 = 0) M10 has no df, the trace is 0, and M10's
            // SB chi-square is no scaled statistic (lavaan prints the ML value again; a 0 would
            // give an infinite factor): the term is 0 whatever that factor, never 0 times an
            // infinity or NaN. The test is then (T0 - T1) / c0, which is T0sb when T1 is 0.
            const double b = values.BDF == 0 ? 0.0 : static_cast<double>(values.BDF) * r.M10S;
            scale(r, values, b);
            break;
        }
    }

    r.RCHIText = formatMask(r.RCHI, kChiSquareParts);
    r.RDFText = formatMask(r.RDF, kDfMask);
    r.RPText = formatMask(r.RP, kProbabilityParts);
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
        case TestType::SB2010:
            return kSB2010Shown;
    }
    return {};
}

}  // namespace nestry
