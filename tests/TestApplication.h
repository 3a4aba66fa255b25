#pragma once

#include <QApplication>
#include <QPointer>
#include <QTest>

#include "Application.h"
#include "Nestry.h"
#include "Window.h"

// Runs a QtTest class inside the program's own application object, with the pictures of the
// build tree as its resources.
#define NESTRY_TEST_MAIN(TestClass)                              \
    int main(int argc, char** argv) {                            \
        nestry::toolkit::enableHighDpi();                        \
        nestry::Nestry app(argc, argv);                          \
        nestry::toolkit::setResourceFolder(NESTRY_RESOURCE_DIR); \
        TestClass test;                                          \
        return QTest::qExec(&test, argc, argv);                  \
    }

namespace nestry::testing {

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
