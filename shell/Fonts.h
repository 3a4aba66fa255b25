#pragma once

#include <QFont>

namespace nestry {

// "System" is the platform's interface font, "Times" a serif face. Sizes are taken as pixels,
// the metric the window layouts were drawn in, so that captions fit their controls on every
// screen density.
QFont systemFont(int size, bool bold);
QFont timesFont(int size, bool bold);

}  // namespace nestry
