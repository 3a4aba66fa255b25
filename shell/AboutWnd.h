#pragma once

#include "Controls.h"
#include "Window.h"
#include "WindowRoutes.h"

namespace nestry {

// The splash window: the chi-square picture and the copyright notice, shown at start-up for
// four seconds or until a mouse or key press, and again from the About item.
class AboutWnd : public toolkit::Window {
  public:
    explicit AboutWnd(WindowRoutes routes);

    toolkit::Label& StaticText2() const { return *StaticText2_; }
    toolkit::Canvas& Canvas1() const { return *Canvas1_; }
    toolkit::Timer& Timer1() const { return *Timer1_; }

    static constexpr int kSplashMilliseconds = 4000;

  private:
    void Layout();
    void CreateControls();

    // Each handler hides the splash and brings up the calculator window.
    void Timer1_Action();
    bool Window_MouseDown(int x, int y);
    bool Window_KeyDown(const QString& key);
    void dismiss();

    WindowRoutes routes_;
    toolkit::Label* StaticText2_ = nullptr;
    toolkit::Canvas* Canvas1_ = nullptr;
    toolkit::Timer* Timer1_ = nullptr;
};

}  // namespace nestry
