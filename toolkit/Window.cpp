#include "Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "Application.h"
#include "Desktop.h"
#include "Keys.h"
#include "Menu.h"

namespace nestry::toolkit {

bool compositorSizesMaximisedWindows() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

Window::Window() : room_(new QWidget(this)), content_(new QWidget(room_)) {
    setAttribute(Qt::WA_DeleteOnClose);
    // Qt hands a new platform window the application's icon unless the window's QWindow has
    // an icon of its own by then, and a widget has its QWindow that early only when marked
    // native, as a top-level window is anyway.
    setAttribute(Qt::WA_NativeWindow);
    setWindowIcon(windowManagerIcon());
    setCentralWidget(room_);
    room_->installEventFilter(this);
    content_->installEventFilter(this);
    // No control has the focus until the user or the program gives it one: the window keeps
    // it itself, where Qt's activation would hand it to the first control in the tab order.
    // Tab still enters the controls from here.
    setFocus(Qt::OtherFocusReason);
}

void Window::placeContent() {
    QRect area(
        QPoint(0, 0),
        room_->size().boundedTo(content_->maximumSize()).expandedTo(content_->minimumSize()));
    area.moveCenter(room_->rect().center());
    // A content larger than the room starts at its corner rather than off it.
    area.moveTopLeft(QPoint(std::max(0, area.left()), std::max(0, area.top())));
    content_->setGeometry(area);
}

void Window::lockToEdges(QWidget& control) {
    // Distances as laid out, for the content size the window was designed with.
    const QRect area(QPoint(0, 0), settings_.size);
    const QRect at = control.geometry();
    locked_.push_back({&control, QMargins(at.left() - area.left(), at.top() - area.top(),
                                          area.right() - at.right(), area.bottom() - at.bottom())});
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (holding_ && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        // The first frame goes out while the exposure is handled; the limits open after it.
        holding_ = false;
        QMetaObject::invokeMethod(
            this, [this] { releaseSize(); }, Qt::QueuedConnection);
    }
    if (edged_ && watched == content_ && event->type() == QEvent::Paint) {
        // Beneath the controls, which keep clear of the edge.
        QPainter painter(content_);
        painter.setPen(kEdgeColour);
        painter.drawRect(content_->rect().adjusted(0, 0, -1, -1));
    }
    if (watched == room_ && event->type() == QEvent::Resize) {
        placeContent();
    }
    if (watched == content_ && event->type() == QEvent::Resize) {
        for (const Locked& lock : locked_) {
            if (lock.control) {
                const QMargins& m = lock.margins;
                lock.control->setGeometry(
                    content_->rect().adjusted(m.left(), m.top(), -m.right(), -m.bottom()));
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Window::apply(const WindowSettings& settings) {
    settings_ = settings;
    setWindowTitle(settings.title);

    Qt::WindowFlags flags = settings.frame == Frame::ModalDialog ? Qt::Dialog : Qt::Window;
    flags |= Qt::CustomizeWindowHint;
    if (settings.closeButton)
        flags |= Qt::WindowCloseButtonHint;
    if (settings.minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (settings.maximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    // A window without a title or a button has no title bar. Where the compositor draws
    // none (GNOME, weston, cage), Qt draws its own, always with three buttons, unless the
    // window has no frame at all.
    const bool titleBar = !settings.title.isEmpty() || settings.closeButton ||
                          settings.minimizeButton || settings.maximizeButton;
    flags |= titleBar ? Qt::WindowTitleHint : Qt::FramelessWindowHint;
    setWindowFlags(flags);
    // A window without a frame still shows where it ends, as a dialog's thin frame does: over a
    // window of the same background it would otherwise melt into it.
    edged_ = !titleBar;

    // The window manager reads the limits from the window itself, where the menu bar lies
    // above the content. A fixed size is a minimum equal to the maximum.
    const QSize minimum = settings.resizable ? settings.minimumSize : settings.size;
    const QSize maximum = settings.resizable ? settings.maximumSize : settings.size;
    content_->setMinimumSize(minimum);
    content_->setMaximumSize(maximum);
    const QSize menu(0, menuWidget() ? menuWidget()->sizeHint().height() : 0);
    minimum_ = minimum + menu;
    maximum_ = compositorSizesMaximisedWindows() ? QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX)
                                                 : maximum + menu;
    setMinimumSize(minimum_);
    setMaximumSize(maximum_);
    resize(settings.size + menu);
    content_->resize(settings.size);

    if (settings.background) {
        // Room the compositor gives beyond the content shows the same background.
        QPalette roomPalette = room_->palette();
        roomPalette.setColor(QPalette::Window, *settings.background);
        room_->setPalette(roomPalette);
        room_->setAutoFillBackground(true);
        // A fixed background needs fixed foregrounds: with the desktop's own, a dark theme
        // would draw light captions on the light background. Labels, group captions, radio
        // labels and the radio indicators are drawn as on a light theme; push buttons, which
        // draw their own face, and the menus keep the desktop's look.
        QPalette palette = content_->palette();
        palette.setColor(QPalette::Window, *settings.background);
        palette.setColor(QPalette::WindowText, Qt::black);
        palette.setColor(QPalette::Text, Qt::black);
        palette.setColor(QPalette::Base, Qt::white);
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x6d, 0x6d, 0x6d));
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(0x6d, 0x6d, 0x6d));
        content_->setPalette(palette);
        content_->setAutoFillBackground(true);
    }
}

void Window::setVisible(bool visible) {
    QMainWindow::setVisible(visible);
    if (visible && windowHandle() && settings_.title.isEmpty()) {
        desktop::clearTitle(*windowHandle());
    }
}

void Window::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!event->spontaneous() && compositorSizesMaximisedWindows()) {
        holdSize();
    }
}

void Window::holdSize() {
    if (!std::exchange(watchingHandle_, true)) {
        windowHandle()->installEventFilter(this);
    }
    holding_ = true;
    setMinimumSize(size());
    setMaximumSize(size());
}

void Window::releaseSize() {
    setMinimumSize(minimum_);
    setMaximumSize(maximum_);
}

void Window::Show() {
    // The window the user worked in when asking for this one (a menu's own window for its
    // items).
    QWidget* origin = QApplication::activeWindow();
    if (origin && origin->windowType() == Qt::Popup && origin->parentWidget()) {
        origin = origin->parentWidget()->window();
    }
    if (settings_.placement == Placement::CentreOnParentScreen && !isVisible()) {
        const QScreen* screen = origin ? origin->screen() : this->screen();
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    if (isMinimized()) {
        showNormal();
    }
    raise();
    if (!desktop::requestActivation(*windowHandle(), origin ? origin->windowHandle() : nullptr)) {
        activateWindow();
    }
}

void Window::Hide() {
    hide();
}

void Window::installMenuBar(MenuBar* bar) {
    setMenuBar(bar);
    // Shortcuts of items in menus that are not open work through the window.
    for (MenuItem* item : bar->allItems()) {
        addAction(item);
    }
}

MenuBar* Window::windowMenuBar() const {
    return dynamic_cast<MenuBar*>(QMainWindow::menuWidget());
}

void Window::closeEvent(QCloseEvent* event) {
    closed_ = true;
    event->accept();
    if (Close) {
        Close();
    }
}

void Window::mousePressEvent(QMouseEvent* event) {
    const QPoint at = content_->mapFrom(this, event->position().toPoint());
    if (MouseDown && MouseDown(at.x(), at.y())) {
        event->accept();
        return;
    }
    QMainWindow::mousePressEvent(event);
}

void Window::keyPressEvent(QKeyEvent* event) {
    const auto text = keyText(*event);
    if (KeyDown && text && KeyDown(*text)) {
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

}  // namespace nestry::toolkit
