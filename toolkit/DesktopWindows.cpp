#include <windows.h>

#include <QGuiApplication>
#include <QWindow>

#include "Desktop.h"

// Windows opens a dialog over the window that owns it, and Qt's own activation request brings
// a window forward; only the title needs a word.
namespace nestry::toolkit::desktop {

// Qt gives a window whose title is empty the application's name as its caption. Only Qt's
// Windows platform has a window of Windows behind the id (offscreen's is a number of its own).
void clearTitle(QWindow& window) {
    if (QGuiApplication::platformName() == QLatin1String("windows")) {
        SetWindowTextW(reinterpret_cast<HWND>(window.winId()), L"");
    }
}

void markModal(QWindow&) {}

bool requestActivation(QWindow&, QWindow*) {
    return false;
}

}  // namespace nestry::toolkit::desktop
