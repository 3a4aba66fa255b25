/*
 * Hands each window class to toolkit::windowInstance, behind one accessor per class.
 */
#include "Windows.h"

#include "AboutWnd.h"
#include "ControlWnd.h"
#include "helpWnd.h"

namespace nestry::windows {

::nestry::AboutWnd& AboutWnd() {
    // The leading :: reaches the class, which this function's own name hides here.
    return toolkit::windowInstance<::nestry::AboutWnd>();
}

::nestry::ControlWnd& ControlWnd() {
    return toolkit::windowInstance<::nestry::ControlWnd>();
}

::nestry::helpWnd& helpWnd() {
    return toolkit::windowInstance<::nestry::helpWnd>();
}

}  // namespace nestry::windows
