/*
 * Derives each font from a base face, then overrides its pixel size and weight.
 */
#include "Fonts.h"

#include <QApplication>

namespace nestry {

QFont systemFont(int size, bool bold) {
    QFont font = QApplication::font();
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

QFont timesFont(int size, bool bold) {
    QFont font(QStringLiteral("Times"));
    // Steers font matching towards a serif face where Times is missing.
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(size);
    font.setBold(bold);
    return font;
}

}  // namespace nestry
