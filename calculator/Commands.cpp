#include <QStringList>
#include <algorithm>
#include <iterator>
#include <vector>

#include "Accessibility.h"
#include "Application.h"
#include "ControlWnd.h"
#include "DiffResults.h"

// What the calculator's controls do: the choice of test and program, Calculate, Clear All,
// New, the entry keys and the hover over the title. The controls are the whole state: each
// command reads them, works, and writes them back.
namespace nestry {

namespace {

using Controls = std::vector<QWidget*>;

void showAll(const Controls& controls) {
    for (QWidget* control : controls)
        control->show();
}

void hideAll(const Controls& controls) {
    for (QWidget* control : controls)
        control->hide();
}

void empty(std::initializer_list<toolkit::TextField*> fields) {
    for (toolkit::TextField* field : fields)
        field->setText(QString());
}

void deselect(std::initializer_list<toolkit::RadioButton*> buttons) {
    for (toolkit::RadioButton* button : buttons)
        button->setValue(false);
}

// The results as a screen reader says them: the tested difference, its df and probability and
// any warning first, as they decide the test; then the others in the window's order.
QString spokenResults(TestType test, const DiffResults& results) {
    const ShownResult& tested = test == TestType::SB ? kRSBCHIShown : kRCHIShown;
    const ShownResult* first[] = {&tested, &kRDFShown, &kRPShown};
    QStringList parts;
    auto say = [&](const ShownResult& result) {
        parts << QString::fromUtf8(result.caption.data(), result.caption.size()) +
                     QLatin1Char(' ') + QString::fromStdString(results.*result.text);
    };
    for (const ShownResult* result : first)
        say(*result);
    if (results.Warn)
        parts << QString::fromUtf8(kNegativeWarning.data(), kNegativeWarning.size());
    for (const ShownResult& result : shownResults(test)) {
        if (std::none_of(std::begin(first), std::end(first),
                         [&](const ShownResult* said) { return said->name == result.name; }))
            say(result);
    }
    return parts.join(QStringLiteral(", "));
}

}  // namespace

// --- Groups of controls the commands treat together ---------------------------------------

std::vector<QWidget*> ControlWnd::baselineMLRows() const {
    return {&Blabel(), &BCHIlabel(), &BCHIfld(), &BDFlabel(), &BDFfld()};
}
std::vector<QWidget*> ControlWnd::nestedMLRows() const {
    return {&Nlabel(), &NCHIlabel(), &NCHIfld(), &NDFlabel(), &NDFfld()};
}
std::vector<QWidget*> ControlWnd::rules() const {
    return {&RR1(), &RR2()};
}
std::vector<QWidget*> ControlWnd::sbRows() const {
    return {&BSBCHIlabel(), &BSBCHIfld(), &NSBCHIlabel(), &NSBCHIfld()};
}
std::vector<QWidget*> ControlWnd::ntwlsRows() const {
    return {&NTWLSBlabel(), &NTWLSBfld(), &NTWLSNlabel(), &NTWLSNfld()};
}
std::vector<QWidget*> ControlWnd::scaleFactorRows() const {
    return {&BSlabel(), &BSfld(), &NSlabel(), &NSfld()};
}
std::vector<QWidget*> ControlWnd::mlResultRows() const {
    return {&RCHIlabel(), &RCHIfld(), &RDFlabel(), &RDFfld()};
}
std::vector<QWidget*> ControlWnd::probabilityRow() const {
    return {&RPlabel(), &RPfld()};
}
std::vector<QWidget*> ControlWnd::sbResultRow() const {
    return {&RSBCHIlabel(), &RSBCHIfld()};
}

// Hides the ML difference, the df difference and the probability, and empties them.
void ControlWnd::clearMLResults() {
    hideAll(mlResultRows());
    hideAll(probabilityRow());
    empty({&RCHIfld(), &RDFfld(), &RPfld()});
}

// Hides the scale factors and empties them; the next calculation recomputes them.
void ControlWnd::clearScaleFactors() {
    hideAll(scaleFactorRows());
    empty({&BSfld(), &NSfld()});
}

// Hides the ML chi-square and df rows of both models and empties their fields.
void ControlWnd::clearModelRows() {
    hideAll(baselineMLRows());
    hideAll(nestedMLRows());
    empty({&BCHIfld(), &BDFfld(), &NCHIfld(), &NDFfld()});
}

// --- Choice of test and program ----------------------------------------------------------

void ControlWnd::MLRadioButton_Action() {
    showAll(baselineMLRows());
    showAll(nestedMLRows());
    empty({&BCHIfld(), &BDFfld(), &NCHIfld(), &NDFfld()});
    SEMgroup().hide();
    clearMLResults();
    hideAll(sbRows());
    empty({&BSBCHIfld(), &NSBCHIfld()});
    showAll(rules());
    // The baseline NTWLS text stays, hidden; LISREL shows it again.
    hideAll(ntwlsRows());
    empty({&NTWLSNfld()});
    deselect({&ERadioButton(), &MRadioButton(), &LRadioButton()});
    clearScaleFactors();
    hideAll(sbResultRow());
    empty({&RSBCHIfld()});
    NewBtn().setEnabled(false);
    WarnLabel().hide();
    BCHIfld().setFocus();
}

void ControlWnd::SBRadioButton_Action() {
    SEMgroup().show();
    clearModelRows();
    clearMLResults();
    deselect({&MLRadioButton(), &ERadioButton(), &MRadioButton(), &LRadioButton()});
    // Hidden until a program is chosen; their texts stay.
    hideAll(scaleFactorRows());
    hideAll(sbResultRow());
    hideAll(ntwlsRows());
    hideAll(rules());
    WarnLabel().hide();
    NewBtn().setEnabled(false);
}

// The rows every program needs; LISREL adds its NTWLS rows.
void ControlWnd::showProgramRows(bool lisrel) {
    showAll(baselineMLRows());
    showAll(nestedMLRows());
    showAll(rules());
    showAll(sbRows());
    lisrel ? showAll(ntwlsRows()) : hideAll(ntwlsRows());
    WarnLabel().hide();
    // The scale factors and the probability belong to the program of the last calculation.
    clearScaleFactors();
    hideAll(probabilityRow());
    empty({&RPfld()});
    BCHIfld().setFocus();
}

void ControlWnd::ERadioButton_Action() {
    deselect({&MRadioButton(), &LRadioButton()});
    showProgramRows(false);
}

void ControlWnd::MRadioButton_Action() {
    deselect({&ERadioButton(), &LRadioButton()});
    showProgramRows(false);
}

void ControlWnd::LRadioButton_Action() {
    deselect({&ERadioButton(), &MRadioButton()});
    showProgramRows(true);
}

// --- Calculate ----------------------------------------------------------------------------

DiffInputs ControlWnd::request() const {
    DiffInputs inputs;
    inputs.test = MLRadioButton().value()   ? TestType::ML
                  : SBRadioButton().value() ? TestType::SB
                                            : TestType::None;
    inputs.program = ERadioButton().value()   ? SemProgram::EQS
                     : MRadioButton().value() ? SemProgram::Mplus
                     : LRadioButton().value() ? SemProgram::LISREL
                                              : SemProgram::None;
    for (DiffField field : kAllDiffFields) {
        if (hasEntryField(field)) {
            inputs.text(field) = entryField(field).text().toStdString();
        }
    }
    return inputs;
}

bool ControlWnd::computeBtn_MouseDown(int, int) {
    const DiffInputs inputs = request();
    const DiffCheck check = checkInputs(inputs);
    if (!check.accepted) {
        // The window stays as it was: earlier results remain on view.
        toolkit::MessageBox(QString::fromStdString(check.message), this);
        if (check.focus) {
            entryField(*check.focus).setFocus();
        }
        return false;
    }

    const DiffResults results = computeResults(inputs.test, inputs.program, check.values);
    auto write = [](toolkit::TextField& field, const std::string& text) {
        field.setText(QString::fromStdString(text));
    };
    showAll(mlResultRows());
    showAll(probabilityRow());
    switch (inputs.test) {
        case TestType::None:    // refused by the check
        case TestType::SB2010:  // not offered by the window
            break;
        case TestType::ML:
            write(RCHIfld(), results.RCHIText);
            write(RDFfld(), results.RDFText);
            write(RPfld(), results.RPText);
            break;
        case TestType::SB:
            showAll(scaleFactorRows());
            showAll(sbRows());
            showAll(sbResultRow());
            write(RCHIfld(), results.RCHIText);
            write(RDFfld(), results.RDFText);
            write(BSfld(), results.BSText);
            write(NSfld(), results.NSText);
            write(RSBCHIfld(), results.RSBCHIText);
            write(RPfld(), results.RPText);
            // Once raised, the warning stays until Clear All or a new choice of test or program.
            if (results.Warn) {
                WarnLabel().show();
            }
            break;
    }
    NewBtn().setEnabled(true);
    // Seen at a glance on the screen; a screen reader says them where the focus stays.
    toolkit::announce(*this, spokenResults(inputs.test, results));
    return false;
}

// --- Clear All and New --------------------------------------------------------------------

bool ControlWnd::ClearBtn_MouseDown(int, int) {
    clearModelRows();
    SEMgroup().hide();
    clearMLResults();
    hideAll(sbRows());
    empty({&BSBCHIfld(), &NSBCHIfld()});
    deselect(
        {&SBRadioButton(), &MLRadioButton(), &ERadioButton(), &MRadioButton(), &LRadioButton()});
    // These keep their texts while hidden.
    hideAll(scaleFactorRows());
    hideAll(sbResultRow());
    hideAll(ntwlsRows());
    hideAll(rules());
    NewBtn().setEnabled(false);
    WarnLabel().hide();
    MLRadioButton().setFocus();
    return false;
}

// The nested model just tested becomes the baseline of the next test.
bool ControlWnd::NewBtn_MouseDown(int, int) {
    BCHIfld().setText(NCHIfld().text());
    BDFfld().setText(NDFfld().text());
    empty({&NCHIfld(), &NDFfld()});
    clearMLResults();
    if (SBRadioButton().value()) {
        BSBCHIfld().setText(NSBCHIfld().text());
        empty({&NSBCHIfld()});
        hideAll(sbResultRow());
        empty({&RSBCHIfld()});
        clearScaleFactors();
        if (LRadioButton().value()) {
            NTWLSBfld().setText(NTWLSNfld().text());
            empty({&NTWLSNfld()});
        }
    }
    NewBtn().setEnabled(false);
    NCHIfld().setFocus();
    return false;
}

// --- Info and title hover ----------------------------------------------------------------

bool ControlWnd::helpBtn_MouseDown(int, int) {
    routes_.showInfo();
    return false;
}

void ControlWnd::titleCANVAS_MouseEnter() {
    copyLabel().show();
}
void ControlWnd::titleCANVAS_MouseExit() {
    copyLabel().hide();
}

}  // namespace nestry
