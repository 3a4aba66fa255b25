/*
 * Keeps one pointer to the window accessors, which must be installed before the first lookup.
 */
#include "WindowSwitch.h"

#include <QtGlobal>

namespace nestry {

namespace {

WindowSwitch* installed = nullptr;

}  // namespace

WindowSwitch& windowSwitch() {
    if (!installed) {
        qFatal("A window asked for another before the window accessors were installed");
    }
    return *installed;
}

void installWindowSwitch(WindowSwitch& accessors) {
    // Only the address is kept, so the object must outlive every lookup.
    installed = &accessors;
}

}  // namespace nestry
