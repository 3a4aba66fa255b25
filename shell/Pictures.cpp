#include "Pictures.h"

#include "Application.h"
#include "Nestry.h"

namespace nestry {

namespace {

// The application object keeps the picture for the rest of the run once it loaded; a picture
// that could not be had is asked for again.
QPixmap cached(QPixmap Nestry::Pictures::*slot, const char* fileName) {
    Nestry* app = Nestry::instance();
    QPixmap fresh;
    QPixmap& kept = app ? app->pictures().*slot : fresh;
    if (kept.isNull()) {
        kept = toolkit::pictureFromResources(QString::fromLatin1(fileName));
    }
    return kept;
}

}  // namespace

QPixmap Title550() {
    return cached(&Nestry::Pictures::Title550, "Title550.png");
}

QPixmap ChiSquare250() {
    return cached(&Nestry::Pictures::ChiSquare250, "ChiSquare250.png");
}

}  // namespace nestry
