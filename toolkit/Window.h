#pragma once

#include <QColor>
#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace nestry::toolkit {

class MenuBar;

enum class Frame { Document, ModalDialog };
enum class Placement { Default, CentreOnParentScreen };

// The property block a window applies when it is built. Sizes are of the content area.
struct WindowSettings {
    QString title;
    Frame frame = Frame::Document;
    QSize size;
    QSize minimumSize{64, 64};
    QSize maximumSize{1100, 1100};
    bool resizable = true;
    bool closeButton = true;
    bool minimizeButton = true;
    bool maximizeButton = true;
    std::optional<QColor> background;
    Placement placement = Placement::Default;
    bool visible = true;
};

// A top-level window. Controls live on content(), whose top-left corner is the origin of the
// window coordinates the program places them with. The content keeps the size limits the
// settings give; should the window get more room than that (a compositor that maximises it),
// the content stays within its limits, centred on the window's background. The event
// members are the program's handlers; an empty one leaves the event to Qt.
//
// A program window builds itself in two steps, named as in the form designer the windows were
// drawn in: Layout(), the window's own properties (its menu bar first, then its settings
// through apply()), and CreateControls(), its controls in order.
class Window : public QMainWindow {
  public:
    Window();

    QWidget* content() const { return content_; }
    const WindowSettings& settings() const { return settings_; }

    // Makes the window visible and brings it to the front.
    void Show();
    // Hides the window; it keeps its state.
    void Hide();

    std::function<void()> Close;
    std::function<bool(int x, int y)> MouseDown;
    std::function<bool(const QString& key)> KeyDown;

    // Installs the window's own menu bar (it takes ownership).
    void installMenuBar(MenuBar* bar);
    MenuBar* windowMenuBar() const;

    // Keeps the control's distances to all four edges of the content as the window resizes.
    void lockToEdges(QWidget& control);

    // Once shown, the desktop knows the window: on Wayland its surface and toplevel exist, and
    // its first frame is still to come.
    void setVisible(bool visible) override;

    // True once the window was closed; an accessor then makes a new one.
    bool isClosed() const { return closed_; }

  protected:
    void apply(const WindowSettings& settings);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Locked {
        QPointer<QWidget> control;
        QMargins margins;  // distances to the content's edges
    };
    void placeContent();
    void holdSize();
    void releaseSize();

    std::vector<Locked> locked_;
    QWidget* room_;  // the whole area below the menu bar
    QWidget* content_;
    WindowSettings settings_;
    QSize minimum_;  // the limits as the window manager reads them, the menu bar included
    QSize maximum_;
    bool holding_ = false;  // held at its size until its first frame is on the screen
    bool watchingHandle_ = false;
    bool edged_ = false;  // a line round the content, for a window without a frame
    bool closed_ = false;
};

// The line round the content of a window without a frame: the grey of a dialog's frame, fixed
// like the backgrounds it is drawn on.
inline const QColor kEdgeColour{0x6d, 0x6d, 0x6d};

// A Wayland compositor sets the size of a maximised window itself, by its own key or the
// title bar's button, and the client must take exactly that size. Qt 6.4 holds it to the
// window's maximum, and a compositor such as weston then ends the connection. There a window
// leaves its maximum open (and so can be resized); its content keeps its limits, centred.
// A tiling compositor (sway) floats a window whose minimum equals its maximum when it first
// appears, and tiles the others: so each window shows with its minimum and maximum at its
// size, and opens them once its first frame is on the screen.
bool compositorSizesMaximisedWindows();

// The one instance of a window class: the live one, shown or hidden, or a new one, built and
// shown at once when its settings say it is visible.
template <class W, class... Args>
W& windowInstance(Args&&... args) {
    static QPointer<W> instance;
    if (!instance || instance->isClosed()) {
        instance = new W(std::forward<Args>(args)...);
        if (instance->settings().visible) {
            instance->Show();
        }
    }
    return *instance;
}

}  // namespace nestry::toolkit
