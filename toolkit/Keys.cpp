/*
 * Turns a Qt key event into the text KeyDown handlers receive, looking in a fixed table first,
 * then sorting out lone modifiers, and otherwise using Qt's own text.
 */
#include "Keys.h"

#include <QKeyEvent>

namespace nestry::toolkit {

std::optional<QString> keyText(const QKeyEvent& event) {
    struct Mapped {
        int key;
        char16_t code;
    };
    static constexpr Mapped kMapped[] = {
        {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9},     {Qt::Key_Backtab, 9},   {Qt::Key_Left, 28},
        {Qt::Key_Right, 29},    {Qt::Key_Up, 30},     {Qt::Key_Down, 31},     {Qt::Key_Return, 13},
        {Qt::Key_Enter, 3},     {Qt::Key_Escape, 27}, {Qt::Key_Delete, 127},  {Qt::Key_Home, 1},
        {Qt::Key_End, 4},       {Qt::Key_PageUp, 11}, {Qt::Key_PageDown, 12},
    };
    // The table comes before event.text(), so its codes win: Return gives 13, but Enter gives 3.
    for (const Mapped& m : kMapped) {
        if (event.key() == m.key) {
            return QString(QChar(m.code));
        }
    }
    switch (event.key()) {
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_AltGr:
        case Qt::Key_Meta:
        case Qt::Key_Super_L:
        case Qt::Key_Super_R:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
        case Qt::Key_ScrollLock:
            return std::nullopt;
        default:
            // May be an empty string, which differs from the nullopt of a modifier.
            return event.text();
    }
}

int Asc(const QString& text) {
    // A UTF-16 unit, so "A" gives 65.
    return text.isEmpty() ? 0 : text.at(0).unicode();
}

}  // namespace nestry::toolkit
