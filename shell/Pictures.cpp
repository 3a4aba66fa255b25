#include "Pictures.h"

#include "Application.h"

namespace nestry {

namespace {

QPixmap cached(QPixmap& slot, const char* fileName) {
    if (slot.isNull()) {
        slot = toolkit::pictureFromResources(QString::fromLatin1(fileName));
    }
    return slot;
}

}  // namespace

QPixmap Title550() {
    static QPixmap slot;
    return cached(slot, "Title550.png");
}

QPixmap ChiSquare250() {
    static QPixmap slot;
    return cached(slot, "ChiSquare250.png");
}

}  // namespace nestry
