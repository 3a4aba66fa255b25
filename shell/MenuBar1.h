#pragma once

#include "Menu.h"
#include "Window.h"

namespace nestry {

// The program's menu bar: File, Edit and Window. Each window with menus builds its own.
class MenuBar1 : public toolkit::MenuBar {
  public:
    MenuBar1();

  private:
    void Untitled0();  // File
    void Untitled1();  // Edit
    void Untitled2();  // Window
};

// A window with menus: it installs a fresh MenuBar1 of its own before anything else, and
// offers one accessor per menu and item, each searching that bar.
class MenuBar1Window : public toolkit::Window {
  public:
    MenuBar1Window();

    toolkit::MenuItem& FileMenu() const { return item("FileMenu"); }
    toolkit::QuitMenuItem& FileQuit() const;
    toolkit::PrefsMenuItem& AboutItem() const;
    toolkit::MenuItem& EditMenu() const { return item("EditMenu"); }
    toolkit::MenuItem& EditUndo() const { return item("EditUndo"); }
    toolkit::MenuItem& UntitledMenu1() const { return item("UntitledMenu1"); }
    toolkit::MenuItem& EditCut() const { return item("EditCut"); }
    toolkit::MenuItem& EditCopy() const { return item("EditCopy"); }
    toolkit::MenuItem& EditPaste() const { return item("EditPaste"); }
    toolkit::MenuItem& EditClear() const { return item("EditClear"); }
    toolkit::MenuItem& UntitledMenu0() const { return item("UntitledMenu0"); }
    toolkit::MenuItem& EditSelectAll() const { return item("EditSelectAll"); }
    toolkit::MenuItem& InfoMenu() const { return item("InfoMenu"); }
    toolkit::MenuItem& ControlItem() const { return item("ControlItem"); }
    toolkit::MenuItem& InfoItem() const { return item("InfoItem"); }

  private:
    toolkit::MenuItem& item(const char* name) const;
};

}  // namespace nestry
