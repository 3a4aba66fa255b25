#include "Application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIconEngine>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Desktop.h"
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

void Application::setMenuBar(std::function<MenuBar*()> build) {
    delete menuBar_;
    menuBar_ = nullptr;
    buildMenuBar_ = std::move(build);
}

MenuBar* Application::menuBar() {
    if (!menuBar_ && buildMenuBar_) {
        menuBar_ = buildMenuBar_();
    }
    return menuBar_;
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

// Qt's message box with the program's text alone: no icon and no title, as designed (Qt would
// show the application's name, the calculator's own title). It belongs to its window: it
// opens over it, modal to it, where windows cannot place themselves (Wayland). Its text and its
// button stay together in its middle, also where it is made larger than it fits (a compositor
// may maximise it, see compositorSizesMaximisedWindows). QMessageBox fits its size when shown
// and again on every layout request; its text never changes once it is shown, so the first fit
// holds, and the text keeps the width Qt wrapped it to, which centring alone would narrow to
// a wrapped label's own guess, cutting off its last lines.
class MessageDialog : public QMessageBox {
  public:
    MessageDialog(const QString& text, QWidget* parent)
        : QMessageBox(QMessageBox::NoIcon, QString(), text, QMessageBox::Ok, parent) {}

    void setVisible(bool visible) override {
        QMessageBox::setVisible(visible);
        if (visible && windowHandle()) {
            desktop::clearTitle(*windowHandle());
            desktop::markModal(*windowHandle());
        }
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (!layout()) {
            return;
        }
        layout()->activate();
        if (auto* text = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
            text->setMinimumWidth(text->width());
        }
        layout()->setAlignment(Qt::AlignCenter);
        if (compositorSizesMaximisedWindows()) {
            setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
    }
    bool event(QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest && isVisible()) {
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

namespace {

int area(QSize size) {
    return size.width() * size.height();
}

// The icon's pictures, each read when a size it serves is first drawn: a window icon is asked
// for a few sizes, or on some desktops for none, and reading all eight up to 512 x 512 took
// 16 ms of the 120 ms to the first window. Reading and drawing are Qt's own, through an icon
// that holds the pictures read so far.
class IconFiles : public QIconEngine {
  public:
    using File = std::pair<QSize, QString>;
    explicit IconFiles(std::vector<File> files) : files_(std::move(files)) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        // The size is in device pixels already: no second scaling by the screen's.
        return read(size).pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        read(rect.size() * ratio).paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize actual = files_[serving(size)].first;
        return actual.width() > size.width() || actual.height() > size.height()
                   ? actual.scaled(size, Qt::KeepAspectRatio)
                   : actual;
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes;
        if (mode == QIcon::Normal && state == QIcon::Off) {
            for (const File& file : files_) {
                sizes << file.first;
            }
        }
        return sizes;
    }
    QIconEngine* clone() const override { return new IconFiles(*this); }
    QString key() const override { return QStringLiteral("IconFiles"); }
    bool isNull() override { return files_.empty(); }

  private:
    // The picture that serves a size, as Qt chooses among pictures: the smallest at least as
    // large in area, or else the largest. The files are in order of area.
    std::size_t serving(QSize size) const {
        const auto at = std::find_if(files_.begin(), files_.end(), [size](const File& file) {
            return area(file.first) >= area(size);
        });
        return static_cast<std::size_t>(std::distance(files_.begin(), at) -
                                        (at == files_.end() ? 1 : 0));
    }
    const QIcon& read(QSize size) {
        const std::size_t index = serving(size);
        if (read_.insert(index).second) {
            icon_.addPixmap(QPixmap(files_[index].second));
        }
        return icon_;
    }

    std::vector<File> files_;
    std::set<std::size_t> read_;
    QIcon icon_;
};

// An icon with only its sizes up to a limit on offer; each is drawn by the icon itself.
class SizesUpTo : public QIconEngine {
  public:
    SizesUpTo(QIcon icon, int largest) : icon_(std::move(icon)), largest_(largest) {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon_.pixmap(size, 1.0, mode, state);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon_.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        QList<QSize> sizes = icon_.availableSizes(mode, state);
        sizes.removeIf(
            [this](QSize size) { return size.width() > largest_ || size.height() > largest_; });
        return sizes;
    }
    QIconEngine* clone() const override { return new SizesUpTo(*this); }
    QString key() const override { return QStringLiteral("SizesUpTo"); }
    bool isNull() override { return icon_.isNull(); }

  private:
    QIcon icon_;
    int largest_;
};

// A PNG picture's size from its header, the signature and then the IHDR chunk with the width and
// the height; an invalid size for anything else. A QImageReader for each of the icon's pictures
// took a millisecond of the start-up.
QSize pngSize(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") {
        return {};
    }
    const auto bigEndian = [&head](int at) {
        int value = 0;
        for (int i = at; i < at + 4; ++i) {
            value = (value << 8) | static_cast<unsigned char>(head[i]);
        }
        return value;
    };
    return QSize(bigEndian(16), bigEndian(20));
}

}  // namespace

QIcon iconFromResources(const QString& name) {
    // The icon theme's folders lie beside the resource folder, both in the build tree and
    // once installed ("share/nestry" and "share/icons").
    const QDir hicolor(QDir::cleanPath(resourceFolder() + "/../icons/hicolor"));
    std::vector<IconFiles::File> files;
    for (const QString& folder : hicolor.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString file = hicolor.filePath(folder + "/apps/" + name + ".png");
        // Its size from its header alone; its pixels are read when first drawn.
        const QSize size = pngSize(file);
        const bool known =
            std::any_of(files.begin(), files.end(),
                        [size](const IconFiles::File& f) { return f.first == size; });
        if (size.isValid() && !known) {
            files.emplace_back(size, file);
        }
    }
    std::sort(files.begin(), files.end(), [](const IconFiles::File& a, const IconFiles::File& b) {
        return area(a.first) < area(b.first);
    });
    return files.empty() ? QIcon() : QIcon(new IconFiles(std::move(files)));
}

QIcon windowManagerIcon() {
    const QIcon icon = QApplication::windowIcon();
    const QList<QSize> sizes = icon.availableSizes();
    const bool someSmallEnough = std::any_of(sizes.begin(), sizes.end(), [](QSize size) {
        return size.width() <= kLargestWindowManagerIcon &&
               size.height() <= kLargestWindowManagerIcon;
    });
    return someSmallEnough ? QIcon(new SizesUpTo(icon, kLargestWindowManagerIcon)) : icon;
}

}  // namespace nestry::toolkit
