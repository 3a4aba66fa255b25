// Runs the program's start-up and then one way of ending it, chosen by the argument:
//   close   the calculator window is closed
//   exit    Exit is chosen in the File menu
//   info    Exit is chosen in the Info window's File menu
//   covered the calculator is closed while the Info window and the splash are open
//   splash  the splash and the Info window are closed, which must not quit
// The process exits 0 only when that path behaved: the event loop ended with code 0 (or,
// for "splash", went on running).
#include <QPointer>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "AboutWnd.h"
#include "ControlWnd.h"
#include "Nestry.h"
#include "Windows.h"
#include "helpWnd.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quit_tests close|exit|info|covered|splash\n");
        return 2;
    }
    const std::string path = argv[1];
    nestry::toolkit::enableHighDpi();
    nestry::Nestry app(argc, argv);
    nestry::windows::AboutWnd();
    // Closing deletes the window; the check at the end must not read a deleted one.
    const QPointer<nestry::ControlWnd> calculator = &nestry::windows::ControlWnd();

    bool stillRunning = false;
    QTimer::singleShot(0, [&] {
        if (path == "close") {
            calculator->close();
        } else if (path == "exit") {
            calculator->FileQuit().trigger();
        } else if (path == "info") {
            nestry::windows::helpWnd().FileQuit().trigger();
        } else if (path == "covered") {
            nestry::windows::helpWnd();
            nestry::windows::AboutWnd().Show();
            calculator->close();
        } else if (path == "splash") {
            nestry::windows::helpWnd().close();
            nestry::windows::AboutWnd().close();
        }
    });
    QTimer::singleShot(500, [&] {
        stillRunning = true;
        nestry::toolkit::Quit(7);  // ends a run that should have gone on
    });
    const int code = app.exec();

    const bool calculatorClosed = !calculator || calculator->isClosed();
    const bool quit = path == "splash" ? stillRunning && code == 7 && calculatorClosed
                                       : !stillRunning && code == 0;
    std::printf("path %s: exit code %d, loop %s\n", path.c_str(), code,
                stillRunning ? "ran on" : "ended");
    return quit && app.isQuitting() ? 0 : 1;
}
