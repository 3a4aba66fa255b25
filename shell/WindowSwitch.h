#pragma once

namespace nestry {

namespace toolkit {
class Window;
}

// How a window reaches the program's other windows without including them: through their
// accessors, which sit above every window and install themselves here. Each returns the one
// live window of that class, building and showing it when there is none.
class WindowSwitch {
  public:
    virtual ~WindowSwitch() = default;
    virtual toolkit::Window& AboutWnd() = 0;
    virtual toolkit::Window& ControlWnd() = 0;
    virtual toolkit::Window& helpWnd() = 0;
};

// The installed accessors. A window that asks before any are installed stops the program
// with a message: it was built without going through its accessor.
WindowSwitch& windowSwitch();
void installWindowSwitch(WindowSwitch& accessors);

}  // namespace nestry
