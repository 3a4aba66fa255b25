#pragma once

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <functional>

class QMessageBox;

namespace nestry::toolkit {

class MenuBar;

// Switches on high-DPI support; must run before the application object exists.
void enableHighDpi();

// The program's application object: the application-wide menu bar and quitting. Its name and
// version are QApplication's own.
class Application : public QApplication {
  public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    // The application's own menu bar, which no window shows on Linux: it is built by the
    // function given (which hands over ownership) when first asked for, so that start-up does
    // not wait for it.
    void setMenuBar(std::function<MenuBar*()> build);
    MenuBar* menuBar();

    // Closes every window and ends the event loop with the code. A quit requested while
    // quitting (a window's close handler asking again) does nothing.
    void Quit(int exitCode = 0);
    bool isQuitting() const { return quitting_; }

    // Test seams; the program itself never sets them. Observers let a test read a message box
    // and close it, and count beeps, while the program runs its real code; the message
    // observer is called once the box is up. The speed-up runs the periods of timers armed
    // from then on that many times faster, so that tests need not wait the program's seconds.
    void setMessageObserver(std::function<void(QMessageBox&)> observer);
    void setBeepObserver(std::function<void()> observer);
    const std::function<void(QMessageBox&)>& messageObserver() const { return messageObserver_; }
    const std::function<void()>& beepObserver() const { return beepObserver_; }
    void setTimerSpeedUp(int factor);
    int timerSpeedUp() const { return timerSpeedUp_; }

    // The resource folder, when set explicitly (tests set the build tree's); empty otherwise.
    void setResourceFolder(const QString& folder);
    QString resourceFolder() const { return resourceFolder_; }

  private:
    std::function<MenuBar*()> buildMenuBar_;
    MenuBar* menuBar_ = nullptr;
    bool quitting_ = false;
    std::function<void(QMessageBox&)> messageObserver_;
    std::function<void()> beepObserver_;
    int timerSpeedUp_ = 1;
    QString resourceFolder_;
};

void Quit(int exitCode = 0);

// Modal message box with the text; returns once the user dismissed it. It belongs to the
// window of the control given (by default the active one), which places it over that window
// where windows cannot place themselves (Wayland).
void MessageBox(const QString& text, QWidget* from = nullptr);

// The system beep.
void Beep();

// A picture by file name from the application's resource folder; a null pixmap when there is
// none. On a high-DPI screen "<name>@2x.png" is preferred where it exists.
QPixmap pictureFromResources(const QString& fileName);

// The program's icon from the hicolor icon theme beside the resource folder, with every size
// found there, each read when first drawn; a null icon when there is none.
QIcon iconFromResources(const QString& name);

// The application's icon as a window offers it to the window manager: its sizes up to
// kLargestWindowManagerIcon. Qt hands an X11 window manager every size of a window's icon
// whenever it makes the window: for the program's icon, up to 512 x 512, 1.4 MB of pixels that
// took 19 ms of the 120 ms to the first window, besides reading them. Window managers draw
// window icons at 128 pixels at most (task switchers); launchers and software centres take
// the installed icon theme.
inline constexpr int kLargestWindowManagerIcon = 128;
QIcon windowManagerIcon();

// The resource folder: "resources" beside the executable in the build tree, or the data
// folder relative to the installed executable ("../share/nestry"), unless the application
// object sets one.
QString resourceFolder();

}  // namespace nestry::toolkit
