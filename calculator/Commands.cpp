#include "ControlWnd.h"

// The commands of the calculator window's controls. They arrive with the selection, Calculate,
// Clear All, New and key-filter behaviour; until then each leaves the event to Qt.
namespace nestry {

bool ControlWnd::ClearBtn_MouseDown(int, int) {
    return false;
}
bool ControlWnd::helpBtn_MouseDown(int, int) {
    return false;
}
bool ControlWnd::computeBtn_MouseDown(int, int) {
    return false;
}
bool ControlWnd::NewBtn_MouseDown(int, int) {
    return false;
}
void ControlWnd::titleCANVAS_MouseEnter() {}
void ControlWnd::titleCANVAS_MouseExit() {}
void ControlWnd::MLRadioButton_Action() {}
void ControlWnd::SBRadioButton_Action() {}
void ControlWnd::ERadioButton_Action() {}
void ControlWnd::MRadioButton_Action() {}
void ControlWnd::LRadioButton_Action() {}
bool ControlWnd::BCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::BDFfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::BSBCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NTWLSBfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::BSfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NDFfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NSBCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NTWLSNfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::NSfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::RCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::RSBCHIfld_KeyDown(const QString&) {
    return false;
}
bool ControlWnd::RPfld_KeyDown(const QString&) {
    return false;
}

}  // namespace nestry
