#pragma once

#include <QString>
#include <optional>

class QKeyEvent;

namespace nestry::toolkit {

// Key texts handed to KeyDown handlers. Keys that type nothing get the classic control codes
// the handlers test with Asc: 8 Backspace, 9 Tab, 28 Left, 29 Right, and so on.
namespace Key {
inline const QString Backspace = QString(QChar(8));
inline const QString Tab = QString(QChar(9));
inline const QString Left = QString(QChar(28));
inline const QString Right = QString(QChar(29));
}  // namespace Key

// The text a key press hands to KeyDown; none for a modifier pressed on its own.
std::optional<QString> keyText(const QKeyEvent& event);

// The code of a text's first character, 0 for an empty text.
int Asc(const QString& text);

}  // namespace nestry::toolkit
