#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

// What assistive technology needs beyond the interfaces Qt 6.4 gives the controls: text fields
// that answer every query, messages read out where the focus is, and events a screen reader
// reads as they are meant.
namespace nestry::toolkit {

class TextField;

// A text field as assistive technologies read it. Qt 6.4's own interface reports style runs
// of no length (a screen reader then drops a field's last character) and spins for good when
// asked for the word or sentence at the end of the text.
QAccessibleInterface* accessibleTextField(TextField* field);

// Nothing on screen: a notification that assistive technology reads out when it comes into
// sight, whatever has the focus.
class Announcement : public QWidget {
  public:
    explicit Announcement(QWidget* parent);
};

// Reads the message out to the user of a screen reader at once, as a notification of the
// control's window; the focus stays where it is.
void announce(QWidget& control, const QString& message);

// Puts the toolkit's screening in front of Qt's accessibility updates (once). It passes every
// event on, but a text field's caret and selection only once its focus was told: a screen
// reader that hears of them first takes the focus as already there and says nothing of it. It
// also tells when a control comes into sight or goes, which Qt 6.4 tells AT-SPI only half of:
// "showing" without "visible".
void installAccessibilityUpdates();

}  // namespace nestry::toolkit
