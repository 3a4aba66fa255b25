#include "Nestry.h"

#include "MenuBar1.h"
#include "Version.h"

namespace nestry {

Nestry::Nestry(int& argc, char** argv) : toolkit::Application(argc, argv) {
    setApplicationName(QString::fromUtf8(kProductName.data(), kProductName.size()));
    setApplicationVersion(QString::fromUtf8(kShortVersion.data(), kShortVersion.size()));
    // The desktop file, the metainfo and the icon bear the same id: a Wayland compositor finds
    // the launcher entry through it, an X11 window manager shows the icon set here.
    const QString id = QString::fromUtf8(kApplicationId.data(), kApplicationId.size());
    setDesktopFileName(id);
    setWindowIcon(toolkit::iconFromResources(id));
    setMenuBar([] { return new MenuBar1(); });
}

Nestry* Nestry::instance() {
    return dynamic_cast<Nestry*>(QCoreApplication::instance());
}

}  // namespace nestry
