#include "Nestry.h"
#include "Windows.h"

int main(int argc, char** argv) {
    nestry::toolkit::enableHighDpi();
    nestry::Nestry app(argc, argv);
    // The splash is the default window; the calculator follows when it is dismissed.
    nestry::windows::AboutWnd();
    return app.exec();
}
