#include "Window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>

#include "Keys.h"
#include "Menu.h"

namespace nestry::toolkit {

Window::Window() : content_(new QWidget(this)) {
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(content_);
    content_->installEventFilter(this);
}

void Window::lockToEdges(QWidget& control) {
    // Distances as laid out, for the content size the window was designed with.
    const QRect area(QPoint(0, 0), settings_.size);
    const QRect at = control.geometry();
    locked_.push_back({&control, QMargins(at.left() - area.left(), at.top() - area.top(),
                                          area.right() - at.right(), area.bottom() - at.bottom())});
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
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
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (settings.closeButton)
        flags |= Qt::WindowCloseButtonHint;
    if (settings.minimizeButton)
        flags |= Qt::WindowMinimizeButtonHint;
    if (settings.maximizeButton)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);

    if (settings.resizable) {
        content_->setMinimumSize(settings.minimumSize);
        content_->setMaximumSize(settings.maximumSize);
        // The window manager reads the limits from the window itself, where the menu bar
        // lies above the content.
        const QSize menu(0, menuWidget() ? menuWidget()->sizeHint().height() : 0);
        setMinimumSize(settings.minimumSize + menu);
        setMaximumSize(settings.maximumSize + menu);
        resize(settings.size + menu);
    } else {
        // The window follows the fixed content and its menu bar; the user cannot resize it.
        content_->setFixedSize(settings.size);
        layout()->setSizeConstraint(QLayout::SetFixedSize);
    }

    if (settings.background) {
        QPalette palette = content_->palette();
        palette.setColor(QPalette::Window, *settings.background);
        content_->setPalette(palette);
        content_->setAutoFillBackground(true);
    }
}

void Window::Show() {
    if (settings_.placement == Placement::CentreOnParentScreen && !isVisible()) {
        // The screen of the window the user worked in when asking for this one.
        const QWidget* origin = QApplication::activeWindow();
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
    activateWindow();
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
