// The windows as users meet them on other desktops than a light X11 one: through assistive
// technology, under dark and high-contrast palettes, with numbers wider than their fields,
// with menus opened from the keyboard, maximised by a compositor.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <cmath>
#include <memory>
#ifdef Q_OS_WIN
#include <windows.h>
#endif

#include "AboutWnd.h"
#include "CalculatorDriver.h"
#include "TestApplication.h"
#include "helpWnd.h"

using namespace nestry;
using namespace nestry::testing;

namespace {

// Gives null both when the widget has no accessible interface and when that interface offers no
// actions, so each caller checks the result before using it. Qt keeps the interface in its own
// cache; callers must not delete it.
QAccessibleActionInterface* actions(QWidget& widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible ? accessible->actionInterface() : nullptr;
}

// What a screen reader does to a radio button: its Toggle, or its Press where it offers no
// Toggle.
void toggleByAssistiveTechnology(const QString& radio) {
    // Going through the action interface leaves out mouse and key events, so a radio button that
    // only reacted to those would fail here.
    QAccessibleActionInterface* action = actions(control(radio));
    QVERIFY(action);
    const QStringList names = action->actionNames();
    // By default a failed check returns from this helper alone. The failure is recorded, but the
    // calling test carries on with its next line.
    QVERIFY2(names.contains(QAccessibleActionInterface::toggleAction()) ||
                 names.contains(QAccessibleActionInterface::pressAction()),
             qPrintable(names.join(',')));
    action->doAction(names.contains(QAccessibleActionInterface::toggleAction())
                         ? QAccessibleActionInterface::toggleAction()
                         : QAccessibleActionInterface::pressAction());
}

// The button has to list Press even while it is disabled: the New button is pressed through here
// in that state, and a missing name would count as a failure.
void pressByAssistiveTechnology(QWidget& button) {
    QAccessibleActionInterface* action = actions(button);
    QVERIFY(action);
    QVERIFY(action->actionNames().contains(QAccessibleActionInterface::pressAction()));
    action->doAction(QAccessibleActionInterface::pressAction());
}

// WCAG's relative luminance and contrast ratio.
double luminance(QColor color) {
    // Turns a channel of 0 to 255 into linear light from 0 to 1. Values up to 10 (10 / 255 =
    // 0.0392) take the straight part of the curve, 11 and above the power.
    auto channel = [](int value) {
        const double v = value / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    // The three weights add up to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(color.red()) + 0.7152 * channel(color.green()) +
           0.0722 * channel(color.blue());
}

// The order of the two colours does not matter, as the lighter one always goes on top. The result
// runs from 1 for equal colours to 21 for white on black, 1.05 / 0.05; the added 0.05 also keeps
// black from dividing by zero.
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a text as drawn: between the commonest colour of its area (what it is
// drawn on) and the colour that stands out most from it (the strokes of its letters).
double drawnContrast(const QImage& image) {
    // Counts exact colours, so each shade of a smoothed letter edge is an entry of its own and the
    // flat background gathers the largest count.
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb background = 0;
    // Starting below zero lets the first colour win whatever its count. On a tie the colour met
    // first in the hash stays.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    // 1.0 is the contrast of a colour with itself. An area of a single colour, where no text was
    // drawn or it cannot be told from its background, therefore gives 1.0 and fails the limit of
    // 4.5, as does an empty image.
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrast(QColor(background), QColor(it.key())));
    return best;
}

// Where each kind of control draws its text, in its own coordinates.
QRect textArea(QWidget& widget) {
    // The contents rectangle leaves out the round indicator, whose colours could otherwise stand
    // out more than the text and hide a faint label.
    if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(radio);
        option.text = radio->text();
        return widget.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    }
    // Only the title's rectangle is wanted: the whole group box would bring in its frame and the
    // controls inside it.
    if (auto* group = qobject_cast<QGroupBox*>(&widget)) {
        QStyleOptionGroupBox option;
        option.initFrom(group);
        // The style works out the label's rectangle from the title's width and alignment, so both
        // must be in the option before it is asked.
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        option.textAlignment = group->alignment();
        return widget.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                              QStyle::SC_GroupBoxLabel, group);
    }
    // Two pixels come off each side to keep a border out of the colours that are compared.
    return widget.rect().adjusted(2, 2, -2, -2);
}

// The three colour schemes under which the readability test runs. Each call builds a new palette,
// so a test can change or keep its copy freely.
struct Palettes {
    static QPalette light() {
        // The style is created only to be asked for its palette. The pointer deletes it at the end
        // of the statement, and the palette is returned by value.
        return std::unique_ptr<QStyle>(QStyleFactory::create("Fusion"))->standardPalette();
    }
    static QPalette dark() {
        // Setting a colour without naming a group sets it for active, inactive and disabled
        // widgets alike, so disabled text gets no fainter colour from these lines.
        QPalette p;
        p.setColor(QPalette::Window, QColor(0x2d, 0x2d, 0x2d));
        p.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
        p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
        p.setColor(QPalette::AlternateBase, QColor(0x35, 0x35, 0x35));
        p.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
        p.setColor(QPalette::Button, QColor(0x35, 0x35, 0x35));
        p.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
        p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
        p.setColor(QPalette::HighlightedText, Qt::white);
        p.setColor(QPalette::ToolTipBase, QColor(0x35, 0x35, 0x35));
        p.setColor(QPalette::ToolTipText, QColor(0xee, 0xee, 0xee));
        return p;
    }
    // Inverse high contrast: white on black.
    static QPalette inverse() {
        // This constructor takes the button colour first and the window colour second, and derives
        // the other roles from them. Button thus starts out white and has to be set to black
        // below.
        QPalette p(Qt::white, Qt::black);
        p.setColor(QPalette::Base, Qt::black);
        p.setColor(QPalette::Text, Qt::white);
        p.setColor(QPalette::ButtonText, Qt::white);
        p.setColor(QPalette::Button, Qt::black);
        p.setColor(QPalette::Highlight, Qt::yellow);
        p.setColor(QPalette::HighlightedText, Qt::black);
        return p;
    }
};

// The focused control's window receives a key as from the keyboard.
void keyToFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // The key goes to whatever really has the focus, not to a widget the test picked, so a window
    // that opens with its focus elsewhere is found out. With no focus at all the check fails and
    // no key is sent.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

}  // namespace

// Before each case init() answers message boxes and wraps the handlers with counters; afterwards
// cleanup() destroys the windows, so no case inherits another's input. Cases that need a window's
// first appearance, or a new palette, destroy the windows themselves and let w() and the windows
// functions supply new ones.
class EveryDesktopTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    // Filled together with messages_, so the same index means the same box. A QPointer turns null
    // if the parent is destroyed, where a plain pointer would dangle.
    QList<QPointer<QWidget>> boxParents_;
    // Keyed by object name. A name that never ran has no entry, and value() then gives 0.
    QHash<QString, int> ran_;  // how often each selection handler and command ran

    // Replaces each handler with one that counts and then calls the former. It must run once for
    // each new set of windows: a second call on the same controls would wrap the wrapper and count
    // every run twice.
    void countHandlers() {
        for (const QString& name : kTests + kProgramButtons) {
            auto& radio = dynamic_cast<toolkit::RadioButton&>(control(name));
            // The former handler is copied into the closure before the assignment takes place.
            // Calling radio.Action from inside instead would call the wrapper itself, without end.
            radio.Action = [this, name, handler = radio.Action] {
                ++ran_[name];
                handler();
            };
        }
        for (toolkit::PushButton* button :
             {&w().computeBtn(), &w().NewBtn(), &w().ClearBtn(), &w().helpBtn()}) {
            // The same wrapping for the buttons, whose handler takes the pointer's position and
            // returns a result; both are passed through, so the control behaves as it would
            // uncounted.
            button->MouseDown = [this, button, handler = button->MouseDown](int x, int y) {
                ++ran_[button->objectName()];
                return handler(x, y);
            };
        }
    }

  private slots:
    void init() {
        messages_.clear();
        boxParents_.clear();
        ran_.clear();
        // Notes the text and the parent first and then accepts the box, so that a case can go on
        // without a user to dismiss it. A case that sets its own observer replaces this one, and
        // has to accept the box itself.
        nestry::testing::app().setMessageObserver([this](QMessageBox& box) {
            messages_ << box.text();
            boxParents_ << box.parentWidget();
            box.accept();
        });
        // The calculator must be the active window, since the cases read the focus and send keys.
        // If it does not become active, the case is not run.
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        countHandlers();
    }

    // Runs after failed cases too. The empty observer drops whatever the case had set, because
    // some of those refer to the case's local variables.
    void cleanup() {
        testing::destroyWindows();
        nestry::testing::app().setMessageObserver({});
    }

    // --- assistive technology

    void assistiveSelectionRunsTheHandlerOnce_data() {
        // The choices are toggled in this order; the selection is what must remain chosen at the
        // end. They differ where a later choice replaces an earlier one.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("selection");
        const QStringList sb = {"SBRadioButton"};
        QTest::newRow("ML") << QStringList{"MLRadioButton"} << QStringList{"MLRadioButton"};
        QTest::newRow("SB") << sb << sb;
        for (const QString& program : kProgramButtons)
            QTest::newRow(qPrintable("SB, " + program))
                << sb + QStringList{program} << sb + QStringList{program};
        // A second program takes the place of the first: LISREL drops out, SB stays.
        QTest::newRow("SB, LISREL, EQS")
            << sb + QStringList{"LRadioButton", "ERadioButton"} << sb + QStringList{"ERadioButton"};
        // Going back to ML drops SB and its program together.
        QTest::newRow("SB, EQS, ML")
            << sb + QStringList{"ERadioButton", "MLRadioButton"} << QStringList{"MLRadioButton"};
    }

    void assistiveSelectionRunsTheHandlerOnce() {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, selection);
        for (const QString& choice : choices)
            toggleByAssistiveTechnology(choice);
        const QStringList& expected = selection;
        QCOMPARE(testing::selection(), expected);
        QCOMPARE(shown(), sorted(rowsFor(expected)));
        // Replaced choices count as well. In the row "SB, LISREL, EQS" each of those three must
        // have run once, though LISREL is no longer selected, and every other radio button not at
        // all.
        for (const QString& name : kTests + kProgramButtons)
            QCOMPARE(ran_.value(name), int(choices.count(name)));

        // Toggling the selected button again neither deselects it nor runs anything; the
        // program's own deselection by Clear All raises nothing either.
        toggleByAssistiveTechnology(choices.last());
        QCOMPARE(testing::selection(), expected);
        // Clear All is pressed through its own handler, which adds to its own count. The loop
        // below looks only at the radio buttons, so their unchanged counts show that being
        // deselected by the program runs nothing.
        press(w().ClearBtn());
        QCOMPARE(testing::selection(), QStringList{});
        for (const QString& name : kTests + kProgramButtons)
            QCOMPARE(ran_.value(name), int(choices.count(name)));
    }

    void assistivePressRunsTheButtonsCommand() {
        select("SBRadioButton");
        select("ERadioButton");
        enterExample(false);
        // New is disabled before a calculation: Press does nothing.
        pressByAssistiveTechnology(w().NewBtn());
        // The count stays at 0, so the press of the disabled button never reached the handler,
        // rather than reaching it and being ignored there.
        QCOMPARE(ran_.value("NewBtn"), 0);

        pressByAssistiveTechnology(w().computeBtn());
        QCOMPARE(ran_.value("computeBtn"), 1);
        // Results are compared as the text on display, including the form without a leading zero
        // for numbers below one.
        QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("16.667"));
        QCOMPARE(w().RPfld().text(), QStringLiteral(".0052"));
        QVERIFY(w().NewBtn().isEnabled());

        // New leaves 130 in BCHIfld and moves the focus to NCHIfld, ready for the next comparison.
        pressByAssistiveTechnology(w().NewBtn());
        QCOMPARE(ran_.value("NewBtn"), 1);
        QCOMPARE(w().BCHIfld().text(), QStringLiteral("130"));
        QCOMPARE(focused(), QStringLiteral("NCHIfld"));

        pressByAssistiveTechnology(w().helpBtn());
        QCOMPARE(ran_.value("helpBtn"), 1);
        QCOMPARE(testing::countWindows<helpWnd>(), 1);

        pressByAssistiveTechnology(w().ClearBtn());
        QCOMPARE(ran_.value("ClearBtn"), 1);
        QCOMPARE(selection(), QStringList{});
        QCOMPARE(shown(), QStringList{});

        // The keyboard still activates nothing: the buttons act on the pointer's press.
        select("MLRadioButton");
        // The figures are complete on purpose: with a field missing, an empty result after Space
        // would prove nothing. The count of 1 is still the one from the press further up.
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        QTest::keyClick(&w().computeBtn(), Qt::Key_Space);
        QCOMPARE(ran_.value("computeBtn"), 1);
        QCOMPARE(w().RPfld().text(), QString());
        QCOMPARE(messages_, QStringList{});
    }

    // --- palettes

    void everyTextStaysReadable_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << Palettes::light();
        QTest::newRow("dark") << Palettes::dark();
        QTest::newRow("inverse high contrast") << Palettes::inverse();
    }

    void everyTextStaysReadable() {
        QFETCH(QPalette, palette);
        // The windows from init() were built under the old style and palette; the ones to be
        // checked have to be built under the new.
        testing::destroyWindows();
        // The name is kept, not the pointer, because QApplication deletes the old style object
        // when another is set.
        const QString oldStyle = QApplication::style()->name();
        const QPalette oldPalette = QApplication::palette();
        QApplication::setStyle(QStyleFactory::create("Fusion"));
        QApplication::setPalette(palette);
        // A failed check returns early from the test, so the style and palette are put back by a
        // guard; otherwise the following cases would run under this row's colours.
        auto restore = qScopeGuard([&] {
            QApplication::setPalette(oldPalette);
            QApplication::setStyle(oldStyle);
        });
        QVERIFY(QTest::qWaitForWindowExposed(&w()));
        countHandlers();

        // Everything in sight at once: the LISREL rows, the results, the warning, the
        // credit over the title.
        select("SBRadioButton");
        select("LRadioButton");
        type({{"BCHIfld", "100"},
              {"BDFfld", "50"},
              {"BSBCHIfld", "50"},
              {"NTWLSBfld", "100"},
              {"NCHIfld", "101"},
              {"NDFfld", "51"},
              {"NSBCHIfld", "101"},
              {"NTWLSNfld", "101"}});
        press(w().computeBtn());
        QVERIFY(w().WarnLabel().isVisible());
        // The handler is called directly, so the credit shows without moving a real pointer over
        // the picture.
        w().titleCANVAS_MouseEnter();

        // The picture is taken from the window, not from the widget alone, because a label without
        // a background of its own is read against what its parents paint. A failure returns from
        // this lambda only, so the remaining widgets are still checked.
        auto check = [](QWidget& window, QWidget& widget, const QString& what) {
            const QRect area = textArea(widget).translated(widget.mapTo(&window, QPoint(0, 0)));
            const double ratio = drawnContrast(window.grab(area).toImage());
            // 4.5 to 1 is the WCAG minimum for text of normal size at level AA.
            QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1 %2: %3:1")
                                                  .arg(what, widget.objectName())
                                                  .arg(ratio, 0, 'f', 2)));
        };
        QStringList checked;
        for (QWidget* widget : w().content()->findChildren<QWidget*>()) {
            // Empty input fields are left out: they show a single colour, which would score 1.0
            // and fail.
            const bool text = qobject_cast<QLabel*>(widget) ||
                              qobject_cast<QAbstractButton*>(widget) ||
                              qobject_cast<QGroupBox*>(widget) ||
                              (qobject_cast<QLineEdit*>(widget) &&
                               !static_cast<QLineEdit*>(widget)->text().isEmpty());
            // A disabled control may be faint, as on every desktop.
            if (text && widget->isVisible() && widget->isEnabled()) {
                check(w(), *widget, "calculator");
                checked << widget->objectName();
            }
        }
        // The loop passes over hidden and disabled controls, so it could succeed having looked at
        // little. These names must have been checked, which also shows that the LISREL rows and
        // the results were in sight.
        for (const char* name :
             {"CHIgroup", "SEMgroup", "MLRadioButton", "LRadioButton", "Blabel", "NTWLSNlabel",
              "RPlabel", "copyLabel", "WarnLabel", "RSBCHIfld", "computeBtn", "NewBtn"})
            QVERIFY2(checked.contains(name), name);
        check(w(), *w().windowMenuBar(), "menu bar of");

        AboutWnd& splash = windows::AboutWnd();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));
        check(splash, splash.StaticText2(), "splash");
        helpWnd& info = windows::helpWnd();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        check(info, info.EditField1(), "Info");

        // Takes the place of the observer from init(). It holds the checking lambda by reference,
        // which is good only until this test returns; the press below happens within that time.
        // Labels without text are passed over, as they would score 1.0.
        nestry::testing::app().setMessageObserver([&check](QMessageBox& box) {
            for (QLabel* label : box.findChildren<QLabel*>()) {
                if (!label->text().isEmpty())
                    check(box, *label, "message box");
            }
            box.accept();
        });
        select("MLRadioButton");
        press(w().computeBtn());
    }

    // --- wide numbers

    void resultsShowTheirWholeText_data() {
        // With a baseline of 1, the difference is the nested value less 1: 1234568.1 gives
        // 1234567.100. The last column says whether at least one result is expected to be cut
        // short on display.
        QTest::addColumn<QString>("nested");
        QTest::addColumn<QString>("nestedSB");
        QTest::addColumn<QString>("difference");
        QTest::addColumn<bool>("elided");
        QTest::newRow("seven integer digits") << "1234568.1"
                                              << "1000000"
                                              << "1234567.100" << false;
        QTest::newRow("ten integer digits") << "9999999999"
                                            << "1000000"
                                            << "9999999998.000" << false;
        // The quotient of the two values is 9999999999 / .00000001, about 1e18.
        QTest::newRow("a scale factor of 1e18") << "9999999999"
                                                << ".00000001"
                                                << "9999999998.000" << true;
    }

    void resultsShowTheirWholeText() {
        QFETCH(QString, nested);
        QFETCH(QString, nestedSB);
        QFETCH(QString, difference);
        QFETCH(bool, elided);
        select("SBRadioButton");
        select("ERadioButton");
        // The degrees of freedom are 1 and 2, so the difference has one.
        type({{"BCHIfld", "1"}, {"BDFfld", "1"}, {"BSBCHIfld", "1"}, {"NDFfld", "2"}});
        // Wider than typing allows: pasted, as from a spreadsheet.
        for (const auto& [name, text] : {std::pair{"NCHIfld", nested}, {"NSBCHIfld", nestedSB}}) {
            QApplication::clipboard()->setText(text);
            field(name).setFocus();
            QTest::keyClick(&field(name), Qt::Key_V, Qt::ControlModifier);
        }
        press(w().computeBtn());
        QCOMPARE(messages_, QStringList{});

        bool anyElided = false;
        for (const QString& name : kResultFields) {
            toolkit::TextField& result = field(name);
            const QString text = result.text();
            QVERIFY2(!text.isEmpty(), qPrintable(name));
            // The text may be fitted by a smaller font, but not below this size. The comparison
            // also needs a font set in pixels, since pixelSize() gives -1 for one set in points.
            QVERIFY(result.font().pixelSize() >= toolkit::TextField::kSmallestFit);
            // What is drawn: the ink of the digits, left to right.
            const QImage image = result.grab().toImage();
            // Both start outside the image on the wrong side. If no dark pixel is found, right
            // stays below left and the check after the loops fails.
            int left = image.width();
            int right = -1;
            for (int x = 0; x < image.width(); ++x) {
                // Three rows at the top and bottom are left out, so a border line there is not
                // taken for ink across the whole width.
                for (int y = 3; y < image.height() - 3; ++y) {
                    if (qGray(image.pixel(x, y)) < 128) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            QVERIFY2(right > left, qPrintable(name));
            // Measured in the font the field ended up with, not the one it began with. The advance
            // includes the small gaps before the first digit and after the last, which hold no
            // ink; hence the 3 pixels allowed below. A width of 80 needs 77 of ink.
            const int natural = QFontMetrics(result.font()).horizontalAdvance(text);
            if (result.elided()) {
                anyElided = true;
                // A shortened number must be readable in full somewhere, and the tool tip is that
                // place. Fields that show everything have none.
                QCOMPARE(result.toolTip(), text);
            } else {
                // Nothing scrolled out of sight: the ink is as wide as the whole text.
                QVERIFY2(right - left + 1 >= natural - 3,
                         qPrintable(QStringLiteral("%1 shows %2 px of %3 px of %4")
                                        .arg(name)
                                        .arg(right - left + 1)
                                        .arg(natural)
                                        .arg(text)));
                QVERIFY(result.toolTip().isEmpty());
            }
            // Copying and assistive technology get the whole text either way.
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&result);
            QCOMPARE(accessible->text(QAccessible::Value), text);
            // Copies as a user would, with a click, Select All and Copy. The clipboard must hold
            // the full number even where the display shortens it.
            QTest::mouseClick(&result, Qt::LeftButton);
            QTest::keyClick(&result, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&result, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QApplication::clipboard()->text(), text);
        }
        QCOMPARE(anyElided, elided);
        QCOMPARE(w().RCHIfld().text(), difference);
    }

    // --- the keyboard

    void theEditMenuFromTheKeyboardServesTheField() {
        select("MLRadioButton");
        type({{"BCHIfld", "123"}});
        QTest::keyClick(&w().BCHIfld(), Qt::Key_A, Qt::ControlModifier);
        // Gives Paste something to insert, and differs from the field's 123, so that the later
        // clipboard check can only succeed if Copy really ran.
        QApplication::clipboard()->setText(QStringLiteral("7"));

        QTest::keyClick(&w().BCHIfld(), Qt::Key_E, Qt::AltModifier);
        // The menu may open only once events have been handled, so this waits for it. The cast
        // gives null both for no popup and for one that is not a menu.
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QMenu* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QCOMPARE(menu, w().EditMenu().menu());
        // As when opened with the mouse: the typing can be undone, the selection cut.
        for (toolkit::MenuItem* item : {&w().EditUndo(), &w().EditCut(), &w().EditCopy(),
                                        &w().EditPaste(), &w().EditClear(), &w().EditSelectAll()})
            QVERIFY2(item->isEnabled(), qPrintable(item->name()));

        // Its access key runs the command on the field.
        QTest::keyClick(menu, Qt::Key_C);
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("123"));
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));

        // The text is still selected from before, as Copy changes nothing, so Cut empties the
        // whole field.
        QTest::keyClick(&w().BCHIfld(), Qt::Key_E, Qt::AltModifier);
        QTRY_VERIFY(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);  // Cu&t
        QTRY_VERIFY(!QApplication::activePopupWidget());
        QCOMPARE(w().BCHIfld().text(), QString());
    }

    void theSplashHandsOverTheSameWayWhateverEndsIt_data() {
        // The route "timer" has no branch in the test: nothing is done to the splash, and it ends
        // by itself.
        QTest::addColumn<QString>("route");
        for (const char* route : {"timer", "click", "key", "close"})
            QTest::newRow(route) << QString(route);
    }

    void theSplashHandsOverTheSameWayWhateverEndsIt() {
        QFETCH(QString, route);
        // Removes the calculator that init() showed. Its next appearance then is the first one,
        // which the filter below waits for.
        testing::destroyWindows();
        // Shortens the splash's wait so that the timer route fits in the 3 seconds allowed further
        // down. The guard restores the normal speed even after a failed check.
        nestry::testing::app().setTimerSpeedUp(20);
        auto normalSpeed = qScopeGuard([] { nestry::testing::app().setTimerSpeedUp(1); });
        AboutWnd& splash = windows::AboutWnd();
        QVERIFY(QTest::qWaitForWindowExposed(&splash));

        // The window manager places a new window where it finds room: the splash must be
        // gone when the calculator first shows.
        struct FirstShow : QObject {
            // Empty until the calculator is shown, which tells "not shown yet" from "shown with
            // the splash gone". Only the first showing is recorded.
            std::optional<bool> splashInSight;
            // If the splash has been deleted by then this is null, and counts as out of sight.
            QPointer<AboutWnd> splash;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && dynamic_cast<ControlWnd*>(watched) &&
                    !splashInSight)
                    splashInSight = splash && splash->isVisible();
                return false;
            }
        } watch;
        watch.splash = &splash;
        // Installed on the application, the filter sees the events of all objects. It has to be in
        // place before the splash is ended, or the showing could be missed.
        qApp->installEventFilter(&watch);
        // The click goes to the native window at a point, so Qt finds the widget beneath it as for
        // a real click.
        if (route == "click")
            QTest::mouseClick(splash.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
        else if (route == "key")
            QTest::keyClick(&splash, Qt::Key_Space);
        else if (route == "close")
            splash.close();
        QTRY_VERIFY_WITH_TIMEOUT(watch.splashInSight.has_value(), 3000);
        qApp->removeEventFilter(&watch);
        QCOMPARE(*watch.splashInSight, false);
        QVERIFY(w().isVisible());
    }

    // --- names and focus for assistive technology

    void thePictureAndTheHelpTextAreNamed() {
        QAccessibleInterface* title = QAccessible::queryAccessibleInterface(&w().titleCANVAS());
        QCOMPARE(title->role(), QAccessible::Graphic);
        QCOMPARE(title->text(QAccessible::Name), QStringLiteral("Nestry"));
        QCOMPARE(title->text(QAccessible::Description),
                 QStringLiteral("Chi-square difference tests between nested structural "
                                "equation models"));

        QCOMPARE(QAccessible::queryAccessibleInterface(&w().RR1())->role(), QAccessible::Separator);
        AboutWnd& splash = windows::AboutWnd();
        QAccessibleInterface* picture = QAccessible::queryAccessibleInterface(&splash.Canvas1());
        QCOMPARE(picture->role(), QAccessible::Graphic);
        QCOMPARE(picture->text(QAccessible::Name), QStringLiteral("Chi-square distribution"));

        press(w().helpBtn());
        helpWnd& info = windows::helpWnd();
        // The focus belongs to the active window, so the focus check below has to wait for this.
        QVERIFY(QTest::qWaitForWindowActive(&info));
        QAccessibleInterface* text = QAccessible::queryAccessibleInterface(&info.EditField1());
        QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Help text"));
        QCOMPARE(QApplication::focusWidget(), &info.EditField1());
        // The keys that scroll work at once, without a click first.
        info.resize(550, 200);
        QTRY_VERIFY(info.EditField1().verticalScrollBar()->maximum() > 0);
        keyToFocus(Qt::Key_PageDown);
        QVERIFY(info.EditField1().verticalScrollBar()->value() > 0);
        // Remembered so that Ctrl+End can be seen to go further than the single page down did.
        const int pageDown = info.EditField1().verticalScrollBar()->value();
        keyToFocus(Qt::Key_End, Qt::ControlModifier);
        QVERIFY(info.EditField1().textCursor().atEnd());
        QVERIFY(info.EditField1().verticalScrollBar()->value() > pageDown);
    }

    // --- where windows cannot place themselves

    void aMessageBoxBelongsToTheWindowItCameFrom() {
        helpWnd& info = windows::helpWnd();
        QVERIFY(QTest::qWaitForWindowActive(&info));  // the calculator is not active
        // Nothing has been chosen or entered, and Compute answers with one message.
        press(w().computeBtn());
        QCOMPARE(messages_.size(), 1);
        // The parent has to be the calculator, although the help window is the active one.
        // value(0) gives a null parent, not a crash, if the list is empty.
        QCOMPARE(boxParents_.value(0).data(), static_cast<QWidget*>(&w()));
    }

    // --- what each window tells the window manager

    // Its frame, and its limits when it first shows: a tiling compositor (sway) floats a
    // window whose minimum is its maximum when it maps, and tiles the others. On Wayland the
    // limits open after the first frame, for the compositor's own maximise.
    void eachWindowShowsItsFrameAtItsSize() {
        // The limits are read at each window's first exposure, so the windows must be created
        // after the filter is installed.
        testing::destroyWindows();
        const bool wayland = toolkit::compositorSizesMaximisedWindows();
        struct Limits {
            QSize minimum, maximum;
        };
        // Keeps the size limits each native window had at its first exposure. Expose events also
        // arrive when a window is hidden, so isExposed() is asked too, and later exposures do not
        // overwrite the first.
        struct FirstExposure : QObject {
            QHash<QObject*, Limits> limits;
            bool eventFilter(QObject* watched, QEvent* event) override {
                auto* window = qobject_cast<QWindow*>(watched);
                if (event->type() == QEvent::Expose && window && window->isExposed() &&
                    !limits.contains(window))
                    limits.insert(window, {window->minimumSize(), window->maximumSize()});
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        auto stopWatching = qScopeGuard([&watch] { qApp->removeEventFilter(&watch); });

        AboutWnd& splash = windows::AboutWnd();
        ControlWnd& calculator = w();
        press(calculator.helpBtn());
        helpWnd& info = windows::helpWnd();
        // The height of the menu bar comes on top of the content's height in the sizes below. The
        // splash has none added.
        const int menu = calculator.windowMenuBar()->sizeHint().height();
        struct Expected {
            toolkit::Window* window;
            QString title;
            Qt::WindowFlags buttons;
            QSize size, minimum, maximum;
        };
        const Qt::WindowFlags closeAndMinimize =
            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
        // For the splash and the calculator size, minimum and maximum agree, so they are fixed.
        // The help window may range from 64 by 64 to 1100 by 1100, plus the menu bar.
        const Expected expected[] = {
            {&splash, QString(), {}, QSize(400, 320), QSize(400, 320), QSize(400, 320)},
            {&calculator, "Nestry", closeAndMinimize, QSize(680, 525 + menu),
             QSize(680, 525 + menu), QSize(680, 525 + menu)},
            {&info, "Info", closeAndMinimize, QSize(550, 500 + menu), QSize(64, 64 + menu),
             QSize(1100, 1100 + menu)},
        };
        // A mask that picks the three title-bar buttons out of the flags. No window expects the
        // maximise button.
        const Qt::WindowFlags buttons =
            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint;
        for (const Expected& e : expected) {
            toolkit::Window& window = *e.window;
            const QString name = window.metaObject()->className();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(window.windowTitle(), e.title);
            QCOMPARE(window.windowFlags() & buttons, e.buttons);
            // No title and no button: no title bar, which Qt would draw with all three buttons
            // where the compositor draws none.
            QCOMPARE(bool(window.windowFlags() & Qt::FramelessWindowHint), e.title.isEmpty());
            QCOMPARE(window.size(), e.size);

            QVERIFY2(watch.limits.contains(window.windowHandle()), qPrintable(name));
            const Limits first = watch.limits.value(window.windowHandle());
            // On Wayland the help window too must first appear with both limits at 550 by 500 plus
            // the menu bar, although it is resizable. Elsewhere its real limits hold from the
            // start.
            QCOMPARE(first.minimum, wayland ? e.size : e.minimum);
            QCOMPARE(first.maximum, wayland ? e.size : e.maximum);
            // QWIDGETSIZE_MAX is Qt's value for no limit. On Wayland the maximum opens to it even
            // for the fixed windows, while the minimum is each window's own.
            const QSize open(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
            QTRY_COMPARE(window.windowHandle()->maximumSize(), wayland ? open : e.maximum);
            QCOMPARE(window.windowHandle()->minimumSize(), e.minimum);
        }
        // Without a frame the splash still shows where it ends: a line round it, beneath its
        // picture and notice.
        const QImage drawn = splash.content()->grab().toImage();
        const QSize area = splash.content()->size();
        // The middle of each of the four sides. The points are in logical pixels and the picture
        // in device pixels, so each is multiplied by the ratio: at a ratio of 2, (0, 160) is read
        // at (0, 320).
        for (const QPoint edge : {QPoint(0, area.height() / 2), QPoint(area.width() / 2, 0),
                                  QPoint(area.width() - 1, area.height() / 2),
                                  QPoint(area.width() / 2, area.height() - 1)}) {
            QCOMPARE(drawn.pixelColor(edge * drawn.devicePixelRatio()), toolkit::kEdgeColour);
        }
        // One pixel further in the background begins, so the line is one pixel wide.
        QCOMPARE(drawn.pixelColor(QPoint(1, area.height() / 2) * drawn.devicePixelRatio()),
                 *splash.settings().background);

        // A message box: no title (not the calculator's), no maximise, modal to its window.
        bool checked = false;
        // The flag shows that a box really came up; without it, the test would pass if none
        // appeared and no check ran.
        nestry::testing::app().setMessageObserver([&](QMessageBox& box) {
            checked = true;
            QCOMPARE(box.windowTitle(), QString());
#ifdef Q_OS_WIN
            // Nor the caption Qt would give it on Windows: the application's name.
            if (QGuiApplication::platformName() == QLatin1String("windows"))
                QCOMPARE(GetWindowTextLengthW(reinterpret_cast<HWND>(box.winId())), 0);
#endif
            QVERIFY(!(box.windowFlags() & Qt::WindowMaximizeButtonHint));
            QVERIFY(box.isModal());
            // The transient parent is how the window system learns which window the box belongs
            // to.
            QCOMPARE(box.windowHandle()->transientParent(), calculator.windowHandle());
            box.accept();
        });
        calculator.activateWindow();
        press(calculator.computeBtn());
        QVERIFY(checked);
    }

    // --- maximised by a compositor

    void aMaximisedWindowKeepsItsContent() {
        helpWnd& info = windows::helpWnd();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        // The sizes are those of the content, without the menu bar.
        const std::pair<toolkit::Window*, QSize> windows[] = {{&w(), QSize(680, 525)},
                                                              {&info, QSize(550, 500)}};
        for (const auto& [window, size] : windows) {
            // On Wayland the window takes the compositor's size once its first frame is out.
            if (toolkit::compositorSizesMaximisedWindows())
                QTRY_COMPARE(window->windowHandle()->maximumSize(),
                             QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
            const QRect before = window->geometry();
            // The state is set on the native window, as it arrives from a compositor, and not
            // through the widget's own functions.
            window->windowHandle()->setWindowStates(Qt::WindowMaximized);
            QTRY_VERIFY(window->width() > before.width());
            QWidget* room = window->centralWidget();
            // The window grows, but its content stops at its maximum width, and a fixed one keeps
            // its size altogether. What is left over lies evenly around it.
            QVERIFY(window->content()->width() <= window->settings().maximumSize.width());
            if (!window->settings().resizable)
                QCOMPARE(window->content()->size(), size);
            QCOMPARE(window->content()->geometry().center(), room->rect().center());

            // Once restored, the content is back at the top left corner in its first size, with no
            // offset left from the centring.
            window->windowHandle()->setWindowStates(Qt::WindowNoState);
            QTRY_COMPARE(window->content()->geometry(), QRect(QPoint(0, 0), size));
        }
        // The controls keep their places in window coordinates.
        QCOMPARE(toolkit::windowGeometry(w().computeBtn()), QRect(40, 470, 90, 35));

        // A message box too: Qt's own fixes its size when shown. Its text and its button stay
        // together in the middle, at their size, every line of a wrapped text in sight.
        bool grew = false;
        // Measured while the box is open and judged after it has closed, so a failed check cannot
        // return before the box is accepted.
        QRect natural, maximised;
        QPoint middle;
        int textNeeds = 0;
        int textHas = 0;
        nestry::testing::app().setMessageObserver([&](QMessageBox& box) {
            // The rectangle around all visible direct children, in the box's own coordinates.
            // Uniting with the empty starting rectangle gives the first child's own.
            const auto content = [&box] {
                QRect united;
                for (QWidget* child : box.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                    if (child->isVisible())
                        united |= child->geometry();
                return united;
            };
            natural = content();
            const int width = box.width();
            box.windowHandle()->setWindowStates(Qt::WindowMaximized);
            // Gives false when the time runs out instead of ending the test, so the box is
            // accepted in either case.
            grew = QTest::qWaitFor([&] { return box.width() > width; });
            // The box may have its new width before its contents have been laid out again, so a
            // moment is allowed for that.
            QTest::qWait(50);
            maximised = content();
            middle = box.rect().center();
            // The name Qt itself gives to the label that holds the message text.
            const auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            // The height the wrapped text needs at the width the label now has. If the label is
            // lower than that, lines are cut off.
            textNeeds = text->heightForWidth(text->width());
            textHas = text->height();
            box.accept();
        });
        select("MLRadioButton");
        w().BCHIfld().setText(QStringLiteral("100"));
        w().BDFfld().setText(QStringLiteral("55.5"));  // a message of long lines
        press(w().computeBtn());
        QVERIFY(grew);
        QVERIFY2(textNeeds <= textHas,
                 qPrintable(QStringLiteral("the text needs %1 pixels, and has %2")
                                .arg(textNeeds)
                                .arg(textHas)));
        QCOMPARE(maximised.size(), natural.size());
        // Centres are whole pixels and may be rounded differently. The allowance adds both
        // directions: one pixel off across and one down still passes.
        QVERIFY2((maximised.center() - middle).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("content at %1,%2 %3x%4, the box's middle %5,%6")
                                .arg(maximised.x())
                                .arg(maximised.y())
                                .arg(maximised.width())
                                .arg(maximised.height())
                                .arg(middle.x())
                                .arg(middle.y())));
    }
};

NESTRY_TEST_MAIN(EveryDesktopTest)
#include "EveryDesktopTest.moc"
