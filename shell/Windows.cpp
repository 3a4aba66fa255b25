#include "Windows.h"

#include "AboutWnd.h"
#include "ControlWnd.h"

namespace nestry::windows {

::nestry::AboutWnd& AboutWnd() {
    return toolkit::windowInstance<::nestry::AboutWnd>();
}

::nestry::ControlWnd& ControlWnd() {
    return toolkit::windowInstance<::nestry::ControlWnd>();
}

}  // namespace nestry::windows
