#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nestry {

enum class TestType { None, ML, SB };

enum class SemProgram { None, EQS, Mplus, LISREL };

// The eight entry fields of a request, named like the window's entry fields without "fld".
enum class DiffField { BCHI, BDF, NCHI, NDF, BSBCHI, NSBCHI, NTWLSB, NTWLSN };

inline constexpr DiffField kAllDiffFields[] = {
    DiffField::BCHI,   DiffField::BDF,    DiffField::NCHI,   DiffField::NDF,
    DiffField::BSBCHI, DiffField::NSBCHI, DiffField::NTWLSB, DiffField::NTWLSN};

// Texts exactly as entered: untrimmed, possibly pasted, possibly not a number at all.
struct DiffInputs {
    TestType test = TestType::None;
    SemProgram program = SemProgram::None;
    std::string BCHI, BDF, NCHI, NDF, BSBCHI, NSBCHI, NTWLSB, NTWLSN;

    std::string& text(DiffField field);
    const std::string& text(DiffField field) const;
};

// Numbers of an accepted request; members the request does not use stay 0.
struct DiffValues {
    double BCHI = 0.0;
    double NCHI = 0.0;
    std::int64_t BDF = 0;
    std::int64_t NDF = 0;
    double BSBCHI = 0.0;
    double NSBCHI = 0.0;
    double NTWLSB = 0.0;
    double NTWLSN = 0.0;
};

struct DiffCheck {
    bool accepted = false;
    std::string message;             // refusal text, with its line break where it has one
    std::optional<DiffField> focus;  // field to receive the keyboard focus after a refusal
    DiffValues values;               // filled when accepted
};

// Line break appended to the refusal messages that end in one.
inline constexpr std::string_view kEndOfLine = "\n";

DiffCheck checkInputs(const DiffInputs& inputs);

// Entry texts are never refused for their form, so every text must read as some number:
// leading blanks are skipped, then the longest leading decimal number (an optional sign,
// digits with at most one point, no exponent) is read; a text without one reads as 0.
// The point is the separator whatever the locale. Too many digits give an infinity.
double readChiSquare(std::string_view text);

// Read as a chi-square text, then truncated toward zero, saturating at the 64-bit limits.
std::int64_t readDegreesOfFreedom(std::string_view text);

// nested - baseline, saturating instead of overflowing.
std::int64_t dfDifference(std::int64_t nested, std::int64_t baseline);

std::string_view toString(TestType test);
std::string_view toString(SemProgram program);
std::string_view toString(DiffField field);

}  // namespace nestry
