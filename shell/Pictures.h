#pragma once

#include <QPixmap>

namespace nestry {

// The two pictures, read from the resource folder on first use and then shared. A picture
// that could not be had is asked for again next time; a null pixmap means none.
QPixmap Title550();
QPixmap ChiSquare250();

}  // namespace nestry
