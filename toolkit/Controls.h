#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTimer>
#include <functional>

// The control kinds the windows are built from. Each is the Qt widget itself with the
// program's event handlers as members; an empty handler leaves the event to Qt.
namespace nestry::toolkit {

// Positions a control by window coordinates, whatever widget it sits in.
void placeInWindow(QWidget& control, const QRect& windowRect);
QRect windowGeometry(const QWidget& control);

class Label : public QLabel {
  public:
    explicit Label(QWidget* parent);
    // The caption as the program wrote it; CR LF line breaks show as line breaks.
    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // The font the label asks for. A one-line caption wider than the label is drawn a little
    // smaller instead of being cut, since interface fonts differ in width between desktops.
    void setCaptionFont(const QFont& font);
    QFont captionFont() const { return captionFont_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fit();
    QString caption_;
    QFont captionFont_;
};

class TextField : public QLineEdit {
  public:
    explicit TextField(QWidget* parent);

    // Runs for every key pressed while the field has focus, Tab included; true keeps the
    // key from the field.
    std::function<bool(const QString& key)> KeyDown;

    // Limits what the user types or pastes (0: no limit); a paste that does not fit is refused
    // whole, with a beep. The limit holds only while the user edits, so that setText, through
    // whatever pointer, writes the whole text: a result or a copied value never loses a
    // character. A longer text the program wrote cannot grow.
    void setMaximumCharacters(int count);
    int maximumCharacters() const { return maximumCharacters_; }

    // Runs an edit the user asked for elsewhere, such as a menu's Paste, under the limit.
    void editAsUser(const std::function<void()>& edit);

    // A mask of '#' digit places: the user can type or paste only digits.
    void setMask(const QString& mask);
    QString mask() const { return mask_; }

    // Focus ring drawn while the field has focus.
    void setFocusRing(bool on);
    bool focusRing() const { return focusRing_; }

    // The font the field asks for; a field that shrinks to fit may draw with a smaller one.
    void setTextFont(const QFont& font);
    QFont textFont() const { return textFont_; }

    // A field the program fills shows its whole text, since a text scrolled to its end reads
    // as another number: one wider than the field is drawn smaller, down to kSmallestFit
    // pixels, and beyond that as its beginning and an ellipsis, with the whole text in the
    // tool tip. The text itself stays whole for copying and for assistive technology.
    void setShrinkToFit(bool on);
    bool elided() const { return elided_; }
    static constexpr int kSmallestFit = 8;

    // Where a character of the text is drawn, in screen coordinates; empty past the end.
    QRect characterRect(int offset) const;

  protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void initStyleOption(QStyleOptionFrame* option) const override;

  private:
    void fit();
    // The width the text has where QLineEdit draws it: inside its contents, its margins and
    // room for the cursor.
    int textRoom() const;
    QFont textFont_;
    bool shrinkToFit_ = false;
    bool elided_ = false;
    class UserEdit;
    class TypingRule;
    bool refused_ = false;  // the typing rule refused part of the user's edit in progress
    int maximumCharacters_ = 0;
    int limit() const;
    QString before_;     // the text before the edit in progress
    int allowance_;      // the length the user may fill the field up to
    int userEdits_ = 0;  // nesting depth of the user's edits in progress
    QString mask_;
    bool focusRing_ = true;
};

class PushButton : public QPushButton {
  public:
    explicit PushButton(QWidget* parent);
    ~PushButton() override;
    // Runs when the mouse button goes down on the enabled button; false lets the button's
    // own press handling go on, unless the handler disabled the button. An assistive technology's
    // Press and the button's shortcuts stand in for the pointer and run it too, at the button's
    // centre; keyboard activation of the button itself does not.
    std::function<bool(int x, int y)> MouseDown;

    // What a press runs where no pointer presses: the command, once, if the button is enabled.
    void runCommand();

    // What an assistive technology's Press runs: the command, unless it is the same click as
    // a pointer press that has just run it.
    void runCommandForAssistiveTechnology();

    // Keys that run the command from anywhere in the button's window, whatever has the focus,
    // without making the button a keyboard control. The tool tip and the accessible
    // description say them.
    void setCommandShortcuts(const QList<QKeySequence>& keys);

    // A screen reader clicks through more than one route at once: Orca's flat review sends
    // pointer clicks and, where it takes them for failed, the Press action, and the window
    // may get them in either order. One click runs the command once: a pointer press and a
    // Press on the button that ran the last command, within a double click's time of it and
    // with nothing else done in between (no key, no press elsewhere, no other command), are
    // the same click.
    enum class Route { Pointer, AssistiveTechnology };

    // Something else was done since the last command: the next press is a click of its own.
    static void endClick();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    bool sameClick(Route route) const;
    void ran(Route route);
};

// A one-of-many button. The radio buttons made directly in one group box form one set.
class RadioButton : public QRadioButton {
  public:
    explicit RadioButton(QWidget* parent);
    // Runs when the user selects the button, by mouse, keyboard or assistive technology; a
    // click on the selected button and any change made by the program raise nothing.
    std::function<void()> Action;

    bool value() const { return isChecked(); }
    // Also deselects, which an exclusive button otherwise refuses.
    void setValue(bool selected);

    // The font the caption asks for; like a label's, a caption wider than its room beside the
    // indicator is drawn a little smaller instead of being cut.
    void setCaptionFont(const QFont& font);
    QFont captionFont() const { return captionFont_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void fit();
    QFont captionFont_;
    void selectedByUser();
    bool settingValue_ = false;
    bool handlingKey_ = false;            // Qt is handling a key pressed on this button
    QPointer<RadioButton> keySelection_;  // the button that key selected
};

class GroupBox : public QGroupBox {
  public:
    explicit GroupBox(QWidget* parent);
    // Its own radio buttons, exclusive among themselves only; Qt's automatic exclusivity
    // would also take in the buttons of group boxes nested inside this one.
    QButtonGroup& radioSet() { return radioSet_; }

  private:
    QButtonGroup radioSet_;
};

// A transparent drawing surface that shows a backdrop picture at its top-left corner.
class Canvas : public QWidget {
  public:
    explicit Canvas(QWidget* parent);
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;

    // The picture it shows; one at another ratio than the screen's is drawn resampled to it.
    void setBackdrop(const QPixmap& picture);
    const QPixmap& backdrop() const { return backdrop_; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QPixmap backdrop_;
    QPixmap fitted_;  // the backdrop at the ratio it was last drawn at, where that is another
};

// A straight line between two points in window coordinates.
class Line : public QWidget {
  public:
    explicit Line(QWidget* parent);
    void setPoints(QPoint from, QPoint to);
    void setThickness(int pixels);
    void setColor(const QColor& color);
    QPoint from() const { return from_; }
    QPoint to() const { return to_; }
    int thickness() const { return thickness_; }
    QColor color() const { return color_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void place();
    QPoint from_, to_;
    int thickness_ = 1;
    QColor color_ = Qt::black;
};

class TextArea : public QTextEdit {
  public:
    explicit TextArea(QWidget* parent);

    // Draws the selection only while the area has the focus; it stays selected all the same.
    void setHideSelection(bool hide);
    bool hideSelection() const { return hideSelection_; }

  protected:
    void changeEvent(QEvent* event) override;

  private:
    void applySelectionColours();
    bool hideSelection_ = false;
};

enum class RunMode { Off, Single, Multiple };

class Timer : public QTimer {
  public:
    explicit Timer(QObject* parent);
    std::function<void()> Action;
    // The period in milliseconds, as the program asks for it.
    void setPeriod(int milliseconds);
    int period() const { return period_; }
    // Arms the timer: Single fires once after the period, Multiple every period.
    void setRunMode(RunMode mode);

  private:
    int period_ = 0;
};

}  // namespace nestry::toolkit
