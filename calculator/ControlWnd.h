#pragma once

#include <QString>
#include <array>
#include <vector>

#include "Controls.h"
#include "DiffRequest.h"
#include "MenuBar1.h"
#include "Window.h"
#include "WindowRoutes.h"

namespace nestry {

// The fields of a request that the window has an entry field for: those of the two tests it
// offers, ML and SB. (The 2010 test and its M10 values are the command line's.)
constexpr bool hasEntryField(DiffField field) {
    const FieldUse use = fieldInfo(field).use;
    return usedBy(use, TestType::ML) || usedBy(use, TestType::SB);
}

// Every control of the calculator window, in the order it is built (later ones lie above
// earlier ones): its kind, its name and what it sits in. This list is where a control is
// declared. It makes the typed accessors and the creation; ControlWnd.cpp gives each control
// its properties in a table of the same order, which the compiler holds to this list.
// clang-format off
#define NESTRY_CONTROLWND_CONTROLS(X)        \
    X(PushButton,  ClearBtn,      window)    \
    X(PushButton,  helpBtn,       window)    \
    X(PushButton,  computeBtn,    window)    \
    X(Canvas,      titleCANVAS,   window)    \
    X(Label,       copyLabel,     window)    \
    X(Label,       Blabel,        window)    \
    X(GroupBox,    CHIgroup,      window)    \
    X(RadioButton, MLRadioButton, CHIgroup)  \
    X(RadioButton, SBRadioButton, CHIgroup)  \
    X(GroupBox,    SEMgroup,      CHIgroup)  \
    X(RadioButton, ERadioButton,  SEMgroup)  \
    X(RadioButton, MRadioButton,  SEMgroup)  \
    X(RadioButton, LRadioButton,  SEMgroup)  \
    X(Label,       Nlabel,        window)    \
    X(Label,       RCHIlabel,     window)    \
    X(Label,       RDFlabel,      window)    \
    X(Label,       RPlabel,       window)    \
    X(TextField,   BSfld,         window)    \
    X(TextField,   NSfld,         window)    \
    X(Label,       BSlabel,       window)    \
    X(Label,       NSlabel,       window)    \
    X(Label,       RSBCHIlabel,   window)    \
    X(Label,       BCHIlabel,     window)    \
    X(TextField,   BCHIfld,       window)    \
    X(Label,       BDFlabel,      window)    \
    X(TextField,   BDFfld,        window)    \
    X(Label,       BSBCHIlabel,   window)    \
    X(TextField,   BSBCHIfld,     window)    \
    X(Label,       NCHIlabel,     window)    \
    X(TextField,   NCHIfld,       window)    \
    X(Label,       NDFlabel,      window)    \
    X(TextField,   NDFfld,        window)    \
    X(Label,       NSBCHIlabel,   window)    \
    X(TextField,   NSBCHIfld,     window)    \
    X(Label,       NTWLSBlabel,   window)    \
    X(TextField,   NTWLSBfld,     window)    \
    X(Label,       NTWLSNlabel,   window)    \
    X(TextField,   NTWLSNfld,     window)    \
    X(TextField,   RCHIfld,       window)    \
    X(TextField,   RDFfld,        window)    \
    X(TextField,   RSBCHIfld,     window)    \
    X(TextField,   RPfld,         window)    \
    X(Line,        RR1,           window)    \
    X(Line,        RR2,           window)    \
    X(PushButton,  NewBtn,        window)    \
    X(Label,       WarnLabel,     window)
// clang-format on

// The calculator window: test choice, the baseline and nested entry columns, the results.
class ControlWnd : public MenuBar1Window {
  public:
    explicit ControlWnd(WindowRoutes routes);

    // The controls by their place in the list; window stands for the window as a parent.
    enum class Control {
#define NESTRY_CONTROL_ID(Kind, name, parent) name,
        NESTRY_CONTROLWND_CONTROLS(NESTRY_CONTROL_ID)
#undef NESTRY_CONTROL_ID
            window
    };
    static constexpr std::size_t kControlCount = static_cast<std::size_t>(Control::window);

    // Each accessor's kind is the one its control was made of, from the same list.
#define NESTRY_CONTROL_ACCESSOR(Kind, name, parent)                                      \
    toolkit::Kind& name() const {                                                        \
        return *static_cast<toolkit::Kind*>(controls_[static_cast<int>(Control::name)]); \
    }
    NESTRY_CONTROLWND_CONTROLS(NESTRY_CONTROL_ACCESSOR)
#undef NESTRY_CONTROL_ACCESSOR

    // A control by name, or nullptr.
    QWidget* controlNamed(const QString& name) const;

    // Control events. The key handlers of the text fields are the two key filters, bound by
    // the fields' filter column.
    bool ClearBtn_MouseDown(int x, int y);
    bool helpBtn_MouseDown(int x, int y);
    bool computeBtn_MouseDown(int x, int y);
    bool NewBtn_MouseDown(int x, int y);
    void titleCANVAS_MouseEnter();
    void titleCANVAS_MouseExit();
    void MLRadioButton_Action();
    void SBRadioButton_Action();
    void ERadioButton_Action();
    void MRadioButton_Action();
    void LRadioButton_Action();

    // Menu commands.
    bool FileQuit_Action();
    bool InfoItem_Action();
    bool AboutItem_Action();

  private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void chainTabOrder();

    // Groups of controls the commands show, hide and empty together.
    std::vector<QWidget*> baselineMLRows() const;
    std::vector<QWidget*> nestedMLRows() const;
    std::vector<QWidget*> rules() const;
    std::vector<QWidget*> sbRows() const;
    std::vector<QWidget*> ntwlsRows() const;
    std::vector<QWidget*> scaleFactorRows() const;
    std::vector<QWidget*> mlResultRows() const;
    std::vector<QWidget*> probabilityRow() const;
    std::vector<QWidget*> sbResultRow() const;

    void clearMLResults();
    void clearScaleFactors();
    void clearModelRows();
    void showProgramRows(bool lisrel);

    // The request as the radio buttons and entry fields hold it.
    DiffInputs request() const;
    toolkit::TextField& entryField(DiffField field) const;

    WindowRoutes routes_;
    std::array<QWidget*, kControlCount> controls_{};
};

}  // namespace nestry
