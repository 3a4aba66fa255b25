#include "AboutWnd.h"

#include <utility>

#include "Application.h"
#include "Fonts.h"
#include "Pictures.h"
#include "Version.h"

namespace nestry {

AboutWnd::AboutWnd(WindowRoutes routes) : routes_(std::move(routes)) {
    Layout();
    CreateControls();
}

void AboutWnd::Layout() {
    toolkit::WindowSettings settings;
    settings.title = QString();
    settings.frame = toolkit::Frame::ModalDialog;
    settings.size = QSize(400, 320);
    settings.resizable = false;
    settings.closeButton = false;
    settings.minimizeButton = false;
    settings.maximizeButton = false;
    settings.background = QColor(255, 255, 235);
    settings.placement = toolkit::Placement::Default;
    settings.visible = true;
    apply(settings);
    // The window has no title to read; a screen reader names it after the program.
    setAccessibleName(QString::fromUtf8(kProductName.data(), kProductName.size()));
    setAccessibleDescription(QString::fromUtf8(kNotice.data(), kNotice.size()));

    MouseDown = [this](int x, int y) { return Window_MouseDown(x, y); };
    KeyDown = [this](const QString& key) { return Window_KeyDown(key); };
    // The window manager can close the splash although it has no close button. Closed before
    // it handed over, it still brings up the calculator, or the program would run on unseen.
    // It goes out of sight first, as it does when dismissed, so that the window manager
    // places the calculator the same way whichever ended the splash.
    Close = [this] {
        if (!toolkit::Application::instance()->isQuitting()) {
            Hide();
            routes_.showCalculator();
        }
    };
}

void AboutWnd::CreateControls() {
    StaticText2_ = new toolkit::Label(content());
    StaticText2_->setObjectName("StaticText2");
    // Multiline first: a caption that wraps is not measured against one line, which would
    // load its font before the splash is even shown.
    StaticText2_->setWordWrap(true);
    toolkit::placeInWindow(*StaticText2_, QRect(75, 207, 257, 15));
    StaticText2_->setCaption(QString::fromUtf8(kNotice.data(), kNotice.size()));
    StaticText2_->setCaptionFont(systemFont(8, false));
    QPalette palette = StaticText2_->palette();
    palette.setColor(QPalette::WindowText, QColor(16, 127, 64));
    StaticText2_->setPalette(palette);
    StaticText2_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    Canvas1_ = new toolkit::Canvas(content());
    Canvas1_->setObjectName("Canvas1");
    Canvas1_->setBackdrop(ChiSquare250());
    // What the picture shows, for screen readers.
    Canvas1_->setAccessibleName(QStringLiteral("Chi-square distribution"));
    Canvas1_->setAccessibleDescription(
        QStringLiteral("Chi-square densities for 1, 2, 3, 5 and 8 degrees of freedom"));
    toolkit::placeInWindow(*Canvas1_, QRect(75, 66, 250, 140));

    Timer1_ = new toolkit::Timer(this);
    Timer1_->setObjectName("Timer1");
    Timer1_->Action = [this] { Timer1_Action(); };
    Timer1_->setPeriod(kSplashMilliseconds);
    Timer1_->setRunMode(toolkit::RunMode::Single);
}

void AboutWnd::dismiss() {
    routes_.hideSplash();
    routes_.showCalculator();
}

void AboutWnd::Timer1_Action() {
    dismiss();
}

bool AboutWnd::Window_MouseDown(int, int) {
    dismiss();
    return false;
}

bool AboutWnd::Window_KeyDown(const QString&) {
    dismiss();
    return false;
}

}  // namespace nestry
