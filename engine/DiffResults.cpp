#include "DiffResults.h"

#include "FormatMask.h"
#include "ProbModule.h"

namespace nestry {

namespace {

// Probabilities below this show as the floor; a NaN passes through.
double floored(double p) {
    return .0001 > p ? .0001 : p;
}

}  // namespace

DiffResults computeResults(TestType test, SemProgram program, const DiffValues& values) {
    DiffResults r;
    r.RCHI = values.NCHI - values.BCHI;
    r.RDF = dfDifference(values.NDF, values.BDF);

    if (test == TestType::SB) {
        const bool lisrel = program == SemProgram::LISREL;
        r.BS = (lisrel ? values.NTWLSB : values.BCHI) / values.BSBCHI;
        r.NS = (lisrel ? values.NTWLSN : values.NCHI) / values.NSBCHI;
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
    } else {
        r.RP = floored(ProbModule::x2prob(r.RCHI, r.RDF));
    }

    r.RCHIText = formatMask(r.RCHI, kChiSquareMask);
    r.RDFText = formatMask(static_cast<double>(r.RDF), kDfMask);
    r.RPText = formatMask(r.RP, kProbabilityMask);
    return r;
}

}  // namespace nestry
