#include "Application.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "Menu.h"
#include "Window.h"

namespace nestry::toolkit {

void enableHighDpi() {
    // Qt 6 scales by the screen's factor; pass fractional factors through unrounded so that
    // pictures and text stay sharp at 125 % or 150 %.
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
        Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    // The program decides itself when to quit: closing the splash or the Info window must not.
    setQuitOnLastWindowClosed(false);
}

Application::~Application() {
    delete menuBar_;
}

Application* Application::instance() {
    return dynamic_cast<Application*>(QCoreApplication::instance());
}

void Application::setMenuBar(MenuBar* bar) {
    delete menuBar_;
    menuBar_ = bar;
}

void Application::Quit(int exitCode) {
    if (quitting_) {
        return;
    }
    quitting_ = true;
    closeAllWindows();
    exit(exitCode);
}

void Quit(int exitCode) {
    if (Application* app = Application::instance()) {
        app->Quit(exitCode);
    }
}

namespace {

// Qt's message box, which a compositor may maximise (see compositorSizesMaximisedWindows):
// QMessageBox fixes its size when shown and again on every layout request. Its text never
// changes once it is shown, so after the first fit the maximum is left open.
class MessageDialog : public QMessageBox {
  public:
    MessageDialog(const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                      QMessageBox::Ok, parent) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (compositorSizesMaximisedWindows()) {
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && isVisible() &&
            compositorSizesMaximisedWindows()) {
            return QDialog::event(event);
        }
        return QMessageBox::event(event);
    }
};

}  // namespace

void MessageBox(const QString& text, QWidget* from) {
    MessageDialog box(text, from ? from->window() : QApplication::activeWindow());
    const Application* app = Application::instance();
    if (app && app->messageObserver()) {
        QTimer::singleShot(0, &box, [&box, observer = app->messageObserver()] { observer(box); });
    }
    box.exec();
}

void Beep() {
    QApplication::beep();
    const Application* app = Application::instance();
    if (app && app->beepObserver()) {
        app->beepObserver()();
    }
}

void Application::setMessageObserver(std::function<void(QMessageBox&)> observer) {
    messageObserver_ = std::move(observer);
}

void Application::setBeepObserver(std::function<void()> observer) {
    beepObserver_ = std::move(observer);
}

void Application::setTimerSpeedUp(int factor) {
    timerSpeedUp_ = std::max(1, factor);
}

QString resourceFolder() {
    const Application* app = Application::instance();
    if (app && !app->resourceFolder().isEmpty()) {
        return app->resourceFolder();
    }
    const QDir appDir(QCoreApplication::applicationDirPath());
    for (const char* candidate : {"resources", NESTRY_INSTALLED_RESOURCES}) {
        if (QFileInfo(appDir.filePath(candidate)).isDir()) {
            return QDir::cleanPath(appDir.filePath(candidate));
        }
    }
    return appDir.filePath("resources");
}

void Application::setResourceFolder(const QString& folder) {
    resourceFolder_ = folder;
}

QPixmap pictureFromResources(const QString& fileName) {
    const QDir folder(resourceFolder());
    if (qApp->devicePixelRatio() > 1.0) {
        const QFileInfo info(fileName);
        const QString doubled = info.completeBaseName() + "@2x." + info.suffix();
        QPixmap sharp(folder.filePath(doubled));  // the reader sets the ratio from "@2x"
        if (!sharp.isNull()) {
            return sharp;
        }
    }
    return QPixmap(folder.filePath(fileName));
}

QIcon iconFromResources(const QString& name) {
    // The icon theme's folders lie beside the resource folder, both in the build tree and
    // once installed ("share/nestry" and "share/icons").
    const QDir hicolor(resourceFolder() + "/../icons/hicolor");
    QIcon icon;
    for (const QString& size : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = hicolor.filePath(size + "/apps/" + name + ".png");
        if (QFileInfo::exists(file)) {
            icon.addFile(file);
        }
    }
    return icon;
}

}  // namespace nestry::toolkit
