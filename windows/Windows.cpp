#include "Windows.h"

#include "AboutWnd.h"
#include "ControlWnd.h"
#include "WindowRoutes.h"
#include "helpWnd.h"

namespace nestry::windows {

namespace {

// The one place that knows every window wires each new window to the others.
WindowRoutes routes() {
    return {
        .hideSplash = [] { windows::AboutWnd().Hide(); },
        .showSplash = [] { windows::AboutWnd().Show(); },
        .showCalculator = [] { windows::ControlWnd().Show(); },
        .showInfo = [] { windows::helpWnd().Show(); },
    };
}

template <class W>
W& instance() {
    return toolkit::windowInstance<W>(routes());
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
