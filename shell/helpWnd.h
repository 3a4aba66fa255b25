#pragma once

#include "Controls.h"
#include "MenuBar1.h"
#include "Window.h"
#include "WindowRoutes.h"

namespace nestry {

// The Info window: the help text in an editable text area that fills the window.
class helpWnd : public MenuBar1Window {
  public:
    explicit helpWnd(WindowRoutes routes);

    toolkit::TextArea& EditField1() const { return *EditField1_; }

    bool ControlItem_Action();

  private:
    void Layout();
    void CreateControls();
    void AddMenuHandlers();

    WindowRoutes routes_;
    toolkit::TextArea* EditField1_ = nullptr;
};

// The stored help text, lines ending in CR LF.
QString helpText();

}  // namespace nestry
