#include "DiffRequest.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

namespace nestry {

std::string& DiffInputs::text(DiffField field) {
    return const_cast<std::string&>(std::as_const(*this).text(field));
}

const std::string& DiffInputs::text(DiffField field) const {
    switch (field) {
        case DiffField::BCHI:
            return BCHI;
        case DiffField::BDF:
            return BDF;
        case DiffField::NCHI:
            return NCHI;
        case DiffField::NDF:
            return NDF;
        case DiffField::BSBCHI:
            return BSBCHI;
        case DiffField::NSBCHI:
            return NSBCHI;
        case DiffField::NTWLSB:
            return NTWLSB;
        case DiffField::NTWLSN:
            return NTWLSN;
    }
    return BCHI;
}

namespace {

// A refusal for an empty entry text.
struct EmptyRule {
    DiffField field;
    std::string_view message;
    bool lineBreak;
};

constexpr EmptyRule kModelRules[] = {
    {DiffField::BCHI, "Please enter the ML chi-square value of the baseline model", true},
    {DiffField::BDF, "Please enter the degrees of freedom for the baseline model", true},
    {DiffField::NCHI, "Please enter the ML chi-square value of the nested comparison model", true},
    {DiffField::NDF, "Please enter the degrees of freedom for the nested comparison model", true},
};

constexpr EmptyRule kScaledRules[] = {
    {DiffField::BSBCHI, "Please enter the SB chi-square value of the baseline model", true},
    {DiffField::NSBCHI, "Please enter the SB chi-square value of the nested comparison model",
     true},
};

// LISREL asks for the same SB values as EQS and Mplus, but its messages end without a break.
constexpr EmptyRule kLisrelRules[] = {
    {DiffField::BSBCHI, "Please enter the SB chi-square value of the baseline model", false},
    {DiffField::NSBCHI, "Please enter the SB chi-square value of the nested comparison model",
     false},
    {DiffField::NTWLSB, "Please enter the NTWLS chi-square value of the baseline model.", false},
    {DiffField::NTWLSN, "Please enter the NTWLS chi-square value of the nested comparison model.",
     false},
};

DiffCheck refuse(std::string_view message, bool lineBreak, std::optional<DiffField> focus) {
    DiffCheck check;
    check.message = message;
    if (lineBreak) {
        check.message += kEndOfLine;
    }
    check.focus = focus;
    return check;
}

std::optional<DiffCheck> firstEmpty(const DiffInputs& inputs, std::span<const EmptyRule> rules) {
    for (const EmptyRule& rule : rules) {
        if (inputs.text(rule.field).empty()) {
            return refuse(rule.message, rule.lineBreak, rule.field);
        }
    }
    return std::nullopt;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

double readChiSquare(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    bool significant = false;  // a non-zero digit before the point
    while (i < text.size() && isDigit(text[i])) {
        significant = significant || text[i] != '0';
        ++i;
    }
    const bool hasInteger = i > start;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && isDigit(text[j])) {
            ++j;
        }
        if (hasInteger || j > i + 1) {  // a lone point is no number
            i = j;
        }
    }
    if (i == start) {
        return 0.0;
    }

    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data() + start, text.data() + i, value, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        value = significant ? std::numeric_limits<double>::infinity() : 0.0;
    }
    return negative ? -value : value;
}

std::int64_t readDegreesOfFreedom(std::string_view text) {
    using Limits = std::numeric_limits<std::int64_t>;
    const double value = readChiSquare(text);
    // 2^63 is exactly representable; every double below it in magnitude converts safely.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kTwoTo63) {
        return Limits::max();
    }
    if (value <= -kTwoTo63) {
        return Limits::min();
    }
    return static_cast<std::int64_t>(value);
}

std::int64_t dfDifference(std::int64_t nested, std::int64_t baseline) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(nested, baseline, &difference)) {
        return baseline < 0 ? std::numeric_limits<std::int64_t>::max()
                            : std::numeric_limits<std::int64_t>::min();
    }
    return difference;
}

DiffCheck checkInputs(const DiffInputs& inputs) {
    if (inputs.test == TestType::None) {
        return refuse("Select either ML difference or SB difference test.", false, std::nullopt);
    }
    if (inputs.test == TestType::SB && inputs.program == SemProgram::None) {
        return refuse("Select the SEM program used to compute chi-square values.", false,
                      std::nullopt);
    }
    if (auto refusal = firstEmpty(inputs, kModelRules)) {
        return *refusal;
    }

    DiffValues values;
    values.BCHI = readChiSquare(inputs.BCHI);
    values.NCHI = readChiSquare(inputs.NCHI);
    values.BDF = readDegreesOfFreedom(inputs.BDF);
    values.NDF = readDegreesOfFreedom(inputs.NDF);

    // Both refusals put the cursor on the baseline field, whichever value is out of line.
    if (values.NCHI - values.BCHI < 0.0) {
        return refuse("Nested chi-square must be larger than ML chi-square.", true,
                      DiffField::BCHI);
    }
    if (dfDifference(values.NDF, values.BDF) < 1) {
        return refuse("Nested degrees of freedom must be greater than ML degrees of freedom", true,
                      DiffField::BDF);
    }

    if (inputs.test == TestType::SB) {
        const bool lisrel = inputs.program == SemProgram::LISREL;
        if (auto refusal = firstEmpty(inputs, lisrel ? std::span<const EmptyRule>(kLisrelRules)
                                                     : std::span<const EmptyRule>(kScaledRules))) {
            return *refusal;
        }
        values.BSBCHI = readChiSquare(inputs.BSBCHI);
        values.NSBCHI = readChiSquare(inputs.NSBCHI);
        if (lisrel) {
            values.NTWLSB = readChiSquare(inputs.NTWLSB);
            values.NTWLSN = readChiSquare(inputs.NTWLSN);
        }
    }

    DiffCheck check;
    check.accepted = true;
    check.values = values;
    return check;
}

std::string_view toString(TestType test) {
    switch (test) {
        case TestType::None:
            return "None";
        case TestType::ML:
            return "ML";
        case TestType::SB:
            return "SB";
    }
    return "None";
}

std::string_view toString(SemProgram program) {
    switch (program) {
        case SemProgram::None:
            return "None";
        case SemProgram::EQS:
            return "EQS";
        case SemProgram::Mplus:
            return "Mplus";
        case SemProgram::LISREL:
            return "LISREL";
    }
    return "None";
}

std::string_view toString(DiffField field) {
    switch (field) {
        case DiffField::BCHI:
            return "BCHI";
        case DiffField::BDF:
            return "BDF";
        case DiffField::NCHI:
            return "NCHI";
        case DiffField::NDF:
            return "NDF";
        case DiffField::BSBCHI:
            return "BSBCHI";
        case DiffField::NSBCHI:
            return "NSBCHI";
        case DiffField::NTWLSB:
            return "NTWLSB";
        case DiffField::NTWLSN:
            return "NTWLSN";
    }
    return "BCHI";
}

}  // namespace nestry
