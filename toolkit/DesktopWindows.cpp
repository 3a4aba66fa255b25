#include "Desktop.h"

// Windows needs none of these requests: a window without a frame shows no title bar, Windows
// opens a dialog over the window that owns it, and Qt's own activation request brings a
// window forward.
namespace nestry::toolkit::desktop {

void clearTitle(QWindow&) {}

void markModal(QWindow&) {}

bool requestActivation(QWindow&, QWindow*) {
    return false;
}

}  // namespace nestry::toolkit::desktop
