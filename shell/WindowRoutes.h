#pragma once

#include <functional>

namespace nestry {

// What a window asks of the program's other windows. Each window is handed its routes when it
// is built, by the accessors that know every window (windows/), so that no window names
// another and none is reached through a global.
struct WindowRoutes {
    std::function<void()> hideSplash;  // the splash, hidden through its accessor
    std::function<void()> showSplash;
    std::function<void()> showCalculator;
    std::function<void()> showInfo;
};

}  // namespace nestry
