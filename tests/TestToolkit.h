#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "Application.h"
#include "Window.h"

namespace nestry::testing {

// The application object the test runs in, whose test seams (observers, timer speed-up,
// resource folder) the tests set.
inline toolkit::Application& app() {
    toolkit::Application* application = toolkit::Application::instance();
    if (!application) {
        qFatal("the test runs without the toolkit's application object");
    }
    return *application;
}

// Deletes every program window, so that the next test starts without any.
inline void destroyWindows() {
    QList<QPointer<QWidget>> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (dynamic_cast<toolkit::Window*>(widget)) {
            windows << widget;
        }
    }
    for (const QPointer<QWidget>& window : windows) {
        delete window.data();
    }
}

template <class W>
int countWindows() {
    int count = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<W*>(widget); window && !window->isClosed()) {
            ++count;
        }
    }
    return count;
}

}  // namespace nestry::testing

// Runs a QtTest class of the toolkit in the toolkit's own application object: no program
// code, no windows of the program.
#define NESTRY_TOOLKIT_TEST_MAIN(TestClass)           \
    int main(int argc, char** argv) {                 \
        nestry::toolkit::enableHighDpi();             \
        nestry::toolkit::Application app(argc, argv); \
        TestClass test;                               \
        return QTest::qExec(&test, argc, argv);       \
    }
