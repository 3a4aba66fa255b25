// The whole request path: checkInputs, then computeResults and every text.
//
// Input: a byte choosing the test, a byte choosing the program, then the eight entry texts in
// DiffField order, separated by line feeds (missing ones are empty).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DiffResults.h"
#include "Invariants.h"
#include "ProbModule.h"

using namespace nestry;
using fuzz::require;

namespace {

DiffInputs inputsFrom(const std::uint8_t* data, std::size_t size) {
    DiffInputs inputs;
    if (size >= 1) {
        inputs.test = static_cast<TestType>(data[0] % 3);
    }
    if (size >= 2) {
        inputs.program = static_cast<SemProgram>(data[1] % 4);
    }
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    rest.remove_prefix(std::min<std::size_t>(size, 2));
    for (DiffField field : kAllDiffFields) {
        const std::size_t end = rest.find('\n');
        inputs.text(field) = std::string(rest.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return inputs;
}

void checkRefusal(const DiffCheck& check) {
    require(fuzz::isRefusal(check.message), "a refusal that is none of the 14", check.message);
    // Only the two choices of test and program leave the focus where it is.
    const bool choice = check.message.starts_with("Select");
    require(choice != check.focus.has_value(), "focus does not fit the refusal", check.message);
}

void checkResults(const DiffInputs& inputs, const DiffValues& values, const DiffResults& r) {
    require(r.RDF >= 1, "accepted with a df difference below 1");
    require(r.RDF == dfDifference(values.NDF, values.BDF), "df difference");
    require(std::isnan(r.RCHI) || r.RCHI == values.NCHI - values.BCHI, "chi-square difference");

    for (const std::string* text : {&r.RCHIText, &r.RDFText, &r.RPText}) {
        fuzz::checkResultText(*text);
    }
    require(r.RDFText.find_first_not_of("0123456789") == std::string::npos,
            "df text is not a whole number", r.RDFText);
    fuzz::checkProbabilityText(r.RPText);
    if (std::isnan(r.RP)) {
        require(r.RPText == "NaN", "NaN probability shown as a number", r.RPText);
    } else {
        require(r.RP >= .0001 && r.RP <= .9999, "probability outside .0001 to .9999",
                std::to_string(r.RP));
        const auto shown = fuzz::parseDouble(r.RPText);
        require(shown && std::fabs(*shown - r.RP) <= 0.00005 + 1e-15,
                "probability text is not the probability rounded", r.RPText);
    }

    const bool scaled = inputs.test == TestType::SB;
    const double tested = scaled ? r.RSBCHI : r.RCHI;
    // NaN exactly for a tested difference that is NaN, negative or infinite.
    const bool noTail = std::isnan(tested) || tested < 0 || std::isinf(tested);
    require(std::isnan(r.RP) == noTail,
            "NaN probability not exactly for a difference without a tail");
    require(r.RP == .9999 || !(tested == 0.0), "a difference of 0 does not give .9999");
    require(r.Warn == (scaled && tested < 0),
            "warning not exactly for a negative scaled difference");

    for (const std::string* text : {&r.BSText, &r.NSText, &r.RSBCHIText}) {
        if (scaled) {
            fuzz::checkResultText(*text);
        } else {
            require(text->empty(), "an ML test fills a scaled text", *text);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const DiffInputs inputs = inputsFrom(data, size);
    const double start = fuzz::threadSeconds();
    const DiffCheck check = checkInputs(inputs);
    if (!check.accepted) {
        checkRefusal(check);
        fuzz::checkBoundedWork(start, 0.25, "a refusal took more than 0.25 s");
        return 0;
    }
    const DiffResults results = computeResults(inputs.test, inputs.program, check.values);
    fuzz::checkBoundedWork(start, 0.25, "a request took more than 0.25 s");
    checkResults(inputs, check.values, results);
    return 0;
}
