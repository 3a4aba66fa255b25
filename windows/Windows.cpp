#include "Windows.h"

#include "AboutWnd.h"
#include "ControlWnd.h"
#include "WindowSwitch.h"
#include "helpWnd.h"

namespace nestry::windows {

namespace {

class Accessors final : public WindowSwitch {
  public:
    toolkit::Window& AboutWnd() override { return windows::AboutWnd(); }
    toolkit::Window& ControlWnd() override { return windows::ControlWnd(); }
    toolkit::Window& helpWnd() override { return windows::helpWnd(); }
};

// Every window is first built through one of the accessors below, so the windows find the
// others installed before they can ask.
template <class W>
W& instance() {
    static Accessors accessors;
    installWindowSwitch(accessors);
    return toolkit::windowInstance<W>();
}

}  // namespace

::nestry::AboutWnd& AboutWnd() {
    return instance<::nestry::AboutWnd>();
}

::nestry::ControlWnd& ControlWnd() {
    return instance<::nestry::ControlWnd>();
}

::nestry::helpWnd& helpWnd() {
    return instance<::nestry::helpWnd>();
}

}  // namespace nestry::windows
