#pragma once

#include "Nestry.h"
#include "TestToolkit.h"

// Runs a QtTest class inside the program's own application object; the pictures of the build
// tree lie beside the tests as beside the program.
#define NESTRY_TEST_MAIN(TestClass)             \
    int main(int argc, char** argv) {           \
        nestry::toolkit::enableHighDpi();       \
        nestry::Nestry app(argc, argv);         \
        TestClass test;                         \
        return QTest::qExec(&test, argc, argv); \
    }
