#pragma once

#include <QHash>
#include <QString>

#include <vector>

#include "Controls.h"
#include "DiffRequest.h"
#include "MenuBar1.h"
#include "Window.h"

namespace nestry {

// Every control of the calculator window, with its kind; one accessor of the same name each.
#define NESTRY_CONTROLWND_CONTROLS(X) \
    X(PushButton, ClearBtn)           \
    X(PushButton, helpBtn)            \
    X(PushButton, computeBtn)         \
    X(Canvas, titleCANVAS)            \
    X(Label, copyLabel)               \
    X(Label, Blabel)                  \
    X(GroupBox, CHIgroup)             \
    X(RadioButton, MLRadioButton)     \
    X(RadioButton, SBRadioButton)     \
    X(GroupBox, SEMgroup)             \
    X(RadioButton, ERadioButton)      \
    X(RadioButton, MRadioButton)      \
    X(RadioButton, LRadioButton)      \
    X(Label, Nlabel)                  \
    X(Label, RCHIlabel)               \
    X(Label, RDFlabel)                \
    X(Label, RPlabel)                 \
    X(TextField, BSfld)               \
    X(TextField, NSfld)               \
    X(Label, BSlabel)                 \
    X(Label, NSlabel)                 \
    X(Label, RSBCHIlabel)             \
    X(Label, BCHIlabel)               \
    X(TextField, BCHIfld)             \
    X(Label, BDFlabel)                \
    X(TextField, BDFfld)              \
    X(Label, BSBCHIlabel)             \
    X(TextField, BSBCHIfld)           \
    X(Label, NCHIlabel)               \
    X(TextField, NCHIfld)             \
    X(Label, NDFlabel)                \
    X(TextField, NDFfld)              \
    X(Label, NSBCHIlabel)             \
    X(TextField, NSBCHIfld)           \
    X(Label, NTWLSBlabel)             \
    X(TextField, NTWLSBfld)           \
    X(Label, NTWLSNlabel)             \
    X(TextField, NTWLSNfld)           \
    X(TextField, RCHIfld)             \
    X(TextField, RDFfld)              \
    X(TextField, RSBCHIfld)           \
    X(TextField, RPfld)               \
    X(Line, RR1)                      \
    X(Line, RR2)                      \
    X(PushButton, NewBtn)             \
    X(Label, WarnLabel)

// The calculator window: test choice, the baseline and nested entry columns, the results.
class ControlWnd : public MenuBar1Window {
  public:
    ControlWnd();

#define NESTRY_CONTROL_ACCESSOR(Kind, name)                   \
    toolkit::Kind& name() const {                             \
        return control<toolkit::Kind>(QStringLiteral(#name)); \
    }
    NESTRY_CONTROLWND_CONTROLS(NESTRY_CONTROL_ACCESSOR)
#undef NESTRY_CONTROL_ACCESSOR

    // A control by name, or nullptr.
    QWidget* controlNamed(const QString& name) const {
        return controls_.value(name);
    }

    // Control events.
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
    bool BCHIfld_KeyDown(const QString& key);
    bool BDFfld_KeyDown(const QString& key);
    bool BSBCHIfld_KeyDown(const QString& key);
    bool NTWLSBfld_KeyDown(const QString& key);
    bool BSfld_KeyDown(const QString& key);
    bool NCHIfld_KeyDown(const QString& key);
    bool NDFfld_KeyDown(const QString& key);
    bool NSBCHIfld_KeyDown(const QString& key);
    bool NTWLSNfld_KeyDown(const QString& key);
    bool NSfld_KeyDown(const QString& key);
    bool RCHIfld_KeyDown(const QString& key);
    bool RSBCHIfld_KeyDown(const QString& key);
    bool RPfld_KeyDown(const QString& key);

    // Menu commands.
    bool FileQuit_Action();
    bool InfoItem_Action();
    bool AboutItem_Action();

  private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();
    void attachHandlers(const QString& name, QWidget& control);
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

    template <class T>
    T& control(const QString& name) const {
        return *static_cast<T*>(controls_.value(name));
    }

    QHash<QString, QWidget*> controls_;
};

}  // namespace nestry
