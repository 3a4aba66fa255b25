/*
 * Drives the toolkit's controls, windows, menus and timer with simulated keys, clicks and
 * accessibility actions, and checks what a user or a handler would notice. A test typically builds
 * its own window, puts controls in its content, assigns callbacks that count or record into local
 * variables, and compares those with the control's state. The application object and the clipboard
 * are shared by the whole run. Message and beep observers are therefore cleared after each test,
 * while a test that changes the resource folder, window icon or menu bar puts it back itself.
 */
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>

#include "Application.h"
#include "Controls.h"
#include "Keys.h"
#include "Menu.h"
#include "TestToolkit.h"
#include "Window.h"

using namespace nestry::toolkit;

namespace {

// The smallest window the tests need: a fixed 300 by 200 parent for controls. It can be
// constructed without arguments, and as a type of its own it can be asked for and counted by
// class.
class PlainWindow : public Window {
  public:
    PlainWindow() {
        WindowSettings settings;
        settings.title = QStringLiteral("Plain");
        settings.size = QSize(300, 200);
        settings.resizable = false;
        apply(settings);
    }
};

}  // namespace

// Qt Test runs each private slot as a test, except cleanup() and the slots ending in _data, which
// supply the rows for the test of the same name. A failing QCOMPARE or QVERIFY returns from the
// function it stands in, so nothing after it in that function runs.
class ToolkitTest : public QObject {
    Q_OBJECT

  private slots:
    // Qt Test calls this after each test and each data row, failed ones included. The observers
    // capture locals of the test by reference, so one left installed would write to variables that
    // no longer exist. Clearing them at the end of a test would not do, because a failed check
    // returns before reaching it.
    void cleanup() {
        // Some tests leave windows behind: the menu test creates one with new, and
        // windowInstance() hands out windows that the test does not own.
        nestry::testing::destroyWindows();
        nestry::testing::app().setMessageObserver({});
        nestry::testing::app().setBeepObserver({});
    }

    // A backdrop drawn at another ratio than its picture's keeps every stroke: one-pixel
    // lines at each place a 2x picture can put them all show at 150 %, where drawing pixel by
    // pixel drops one in four.
    void aBackdropKeepsEveryStrokeAtAFractionalScale() {
        QImage lines(80, 8, QImage::Format_ARGB32_Premultiplied);
        lines.fill(Qt::white);
        const int columns[] = {9, 26, 43, 60};  // one at each remainder of four
        for (int x : columns) {
            for (int y = 0; y < lines.height(); ++y)
                lines.setPixelColor(x, y, Qt::black);
        }
        QPixmap picture = QPixmap::fromImage(lines);
        picture.setDevicePixelRatio(2.0);
        PlainWindow window;
        Canvas canvas(window.content());
        // The picture's 80 by 8 pixels at ratio 2 are 40 by 4 logical units, exactly the canvas,
        // so only the ratio of the drawing changes the scale.
        canvas.resize(40, 4);
        canvas.setBackdrop(picture);
        for (qreal ratio : {1.5, 1.25, 2.0}) {
            // The target has 60 by 6, 50 by 5 and 80 by 8 pixels for the three ratios, so the row
            // read below, row 1, exists in each.
            QImage drawn(QSize(40, 4) * ratio, QImage::Format_ARGB32_Premultiplied);
            drawn.setDevicePixelRatio(ratio);
            drawn.fill(Qt::white);
            canvas.render(&drawn);
            // A column is halved to reach logical units, then multiplied by the ratio: column 43
            // at 1.5 is 21.5 * 1.5 = 32.25, so pixels 30 to 34 are searched. The lines lie at
            // least 17 picture pixels apart, so two pixels either way never reach a neighbour.
            for (int x : columns) {
                // The darkest pixel near where the line falls.
                const int at = qRound(x / 2.0 * ratio);
                int darkest = 255;
                for (int dx = -2; dx <= 2; ++dx)
                    darkest = std::min(darkest, qGray(drawn.pixel(at + dx, 1)));
                // A lost line leaves 255, and a line thinner than a pixel leaves grey. With plain
                // averaging by area the faintest case is column 9 at 1.25: it spans 5.625 to 6.25,
                // covers 0.375 of pixel 5 and gives 255 * 0.625, about 159, just under the limit.
                QVERIFY2(
                    darkest < 160,
                    qPrintable(QStringLiteral("the line at %1 is lost at %2").arg(x).arg(ratio)));
            }
        }
    }

    void lengthLimitIsForTypingOnly() {
        PlainWindow window;
        TextField field(window.content());
        field.setMaximumCharacters(10);
        QTest::keyClicks(&field, "123456789012");
        QCOMPARE(field.text(), QStringLiteral("1234567890"));

        const QString result = QStringLiteral("1234567890.123");
        // These 14 characters exceed the limit of ten, yet the program's own text must not be cut,
        // since a shortened result would be a different number.
        field.setText(result);
        QCOMPARE(field.text(), result);
        QTest::keyClick(&field, Qt::Key_5);  // no room to grow
        QCOMPARE(field.text(), result);
        QTest::keyClick(&field, Qt::Key_Backspace);  // but it can shrink
        QCOMPARE(field.text(), QStringLiteral("1234567890.12"));

        // Whatever the pointer, the program's text is written whole.
        QLineEdit& plain = field;
        // QLineEdit::setText is not virtual, so this call runs the base class's function whatever
        // TextField declares. A limit kept through QLineEdit's own maxLength would cut the text to
        // ten characters here.
        plain.setText(result);
        QCOMPARE(field.text(), result);
    }

    // What fits of a number is another number, so a paste goes in whole or not at all, with a
    // beep; the undo history stays.
    void aPasteThatDoesNotFitIsRefusedWhole() {
        PlainWindow window;
        TextField field(window.content());
        field.setMaximumCharacters(10);
        int beeps = 0;
        nestry::testing::app().setBeepObserver([&beeps] { ++beeps; });
        // Two ways in: the keyboard shortcut, and a paste() called by code that marks it as the
        // user's edit through editAsUser().
        const std::function<void()> routes[] = {
            [&field] { QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier); },
            [&field] { field.editAsUser([&field] { field.paste(); }); },
        };
        for (const auto& paste : routes) {
            beeps = 0;
            field.setText(QStringLiteral("12345"));
            field.setCursorPosition(5);
            // Five characters are there and six are offered, which makes eleven against a limit of
            // ten.
            QApplication::clipboard()->setText(QStringLiteral("678901"));  // one too many
            paste();
            QCOMPARE(field.text(), QStringLiteral("12345"));
            QCOMPARE(beeps, 1);

            QApplication::clipboard()->setText(QStringLiteral("67890"));  // exactly the room
            paste();
            QCOMPARE(field.text(), QStringLiteral("1234567890"));
            // One undo has to take back the paste alone. A paste written with QLineEdit's
            // setText() would clear the undo history, and this key would then change nothing.
            QTest::keyClick(&field, Qt::Key_Z, Qt::ControlModifier);
            QCOMPARE(field.text(), QStringLiteral("12345"));

            // In place of a selection there is the selection's room too.
            field.selectAll();
            // Ten characters replacing ten selected ones fit exactly. The eleven of 1.23456e+05
            // further down do not, and cutting them to ten would leave 1.23456e+0, a number 100000
            // times smaller.
            QApplication::clipboard()->setText(QStringLiteral("1.2345e+05"));
            paste();
            QCOMPARE(field.text(), QStringLiteral("1.2345e+05"));
            field.selectAll();
            QApplication::clipboard()->setText(QStringLiteral("1.23456e+05"));
            paste();
            QCOMPARE(field.text(), QStringLiteral("1.2345e+05"));
            // The second beep of this round; the two pastes that fitted added none.
            QCOMPARE(beeps, 2);
        }
        QTest::keyClicks(&field, "9");  // a key that does not fit is the key filters' to tell
        QCOMPARE(beeps, 2);
    }

    void maskAdmitsItsDigitPlacesOnly() {
        PlainWindow window;
        TextField field(window.content());
        field.setMaximumCharacters(5);
        field.setMask(QStringLiteral("#####"));
        // The letter and the point are skipped without using up a place, so 3, 4 and 5 fill the
        // remaining three, and 6 to 8 find no room.
        QTest::keyClicks(&field, "12a.345678");
        QCOMPARE(field.text(), QStringLiteral("12345"));
        // The program's text is held neither to the mask nor to the five places.
        field.setText(QStringLiteral("9223372036854775808"));
        QCOMPARE(field.text(), QStringLiteral("9223372036854775808"));
        field.clear();
        // Three characters are within the limit of five, so only the mask can refuse this text. It
        // is refused whole; dropping just the e would leave 15.
        QApplication::clipboard()->setText(QStringLiteral("1e5"));
        QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(field.text(), QString());
    }

    void keyDownSeesEachKeyFirst() {
        PlainWindow window;
        TextField field(window.content());
        QStringList seen;
        // Returning true consumes the key: x is recorded in seen but never reaches the text, while
        // 1 and 2 pass through.
        field.KeyDown = [&seen](const QString& key) {
            seen << key;
            return key == QLatin1String("x");
        };
        QTest::keyClicks(&field, "1x2");
        QCOMPARE(field.text(), QStringLiteral("12"));
        QTest::keyClick(&field, Qt::Key_Backspace);
        QTest::keyClick(&field, Qt::Key_Left);
        // QWidget::event() tries Tab as a change of focus before it calls keyPressEvent(), so a
        // hook placed only in keyPressEvent() could miss it.
        QTest::keyClick(&field, Qt::Key_Tab);
        QTest::keyClick(&field, Qt::Key_Shift);  // a modifier alone is no key
        QCOMPARE(seen, (QStringList{"1", "x", "2", Key::Backspace, Key::Left, Key::Tab}));
        QCOMPARE(field.text(), QStringLiteral("1"));
    }

    // Each row gives a Qt key, the text its event carries and the code expected from Asc(). Where
    // the text is empty, as for Backspace or the arrows, the code can only come from the key
    // itself.
    void keyCodes_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::newRow("Backspace") << int(Qt::Key_Backspace) << QString() << 8;
        QTest::newRow("Tab") << int(Qt::Key_Tab) << QStringLiteral("\t") << 9;
        QTest::newRow("Left") << int(Qt::Key_Left) << QString() << 28;
        QTest::newRow("Right") << int(Qt::Key_Right) << QString() << 29;
        QTest::newRow("Up") << int(Qt::Key_Up) << QString() << 30;
        QTest::newRow("Down") << int(Qt::Key_Down) << QString() << 31;
        QTest::newRow("Return") << int(Qt::Key_Return) << QStringLiteral("\r") << 13;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString() << 27;
        QTest::newRow("Delete") << int(Qt::Key_Delete) << QString() << 127;
        QTest::newRow("Home") << int(Qt::Key_Home) << QString() << 1;
        QTest::newRow("digit") << int(Qt::Key_7) << QStringLiteral("7") << 55;
        QTest::newRow("point") << int(Qt::Key_Period) << QStringLiteral(".") << 46;
        // A key without a code of its own still yields a value, one whose Asc() is 0, and not an
        // empty optional.
        QTest::newRow("F5") << int(Qt::Key_F5) << QString() << 0;
    }

    void keyCodes() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, code);
        const QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        const auto mapped = keyText(event);
        // Checked first because reading an empty optional in the next line would be undefined.
        QVERIFY(mapped.has_value());
        QCOMPARE(Asc(*mapped), code);
    }

    void pushButtonActsOnPressUnlessDisabled() {
        PlainWindow window;
        PushButton button(window.content());
        button.setGeometry(10, 10, 90, 35);
        QList<QPoint> presses;
        bool consume = false;
        // The handler gets the position within the button: the press at (5, 7) arrives as that,
        // although the button stands at (10, 10). Its result decides whether the button's own
        // press follows, with true stopping it.
        button.MouseDown = [&](int x, int y) {
            presses << QPoint(x, y);
            return consume;
        };
        window.Show();

        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 7));
        QCOMPARE(presses, (QList<QPoint>{QPoint(5, 7)}));
        QVERIFY(button.isDown());  // false let the button's own press go on
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(5, 7));

        // The handler holds consume by reference, so this changes its answer for the next press:
        // it still runs, but the button must not go down.
        consume = true;
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(6, 8));
        QCOMPARE(presses.size(), 2);
        QVERIFY(!button.isDown());

        button.setEnabled(false);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses.size(), 2);
    }

    // A screen reader's click comes by more than one route: Orca's flat review sends pointer
    // clicks and then the Press action, which the window may get in either order. Together
    // they are one click, and so is a double click; the keyboard's shortcut and a later click
    // are clicks of their own.
    void oneClickRunsTheCommandOnce() {
        PlainWindow window;
        PushButton button(window.content());
        button.setGeometry(10, 10, 90, 35);
        button.setCommandShortcuts({QKeySequence(QStringLiteral("Ctrl+Return"))});
        int runs = 0;
        button.MouseDown = [&](int, int) {
            ++runs;
            return false;
        };
        window.Show();
        // A keyboard shortcut is delivered only to the active window, so without this wait the
        // Ctrl+Return below could be lost.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QVERIFY(accessible && accessible->actionInterface());
        const auto pressAction = [&] {
            accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        // Each wait of this interval plus 50 ms lets an earlier click grow too old to be joined
        // with the next one, so each group below starts afresh.
        const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();

        pressAction();  // Press first, then the pointer's click and double click, late
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(44, 17));
        QTest::mouseDClick(&button, Qt::LeftButton, {}, QPoint(45, 17));
        QCOMPARE(runs, 1);
        QTest::qWait(interval + 50);

        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(44, 17));  // the pointer first
        pressAction();
        QCOMPARE(runs, 2);
        // Sent at once after the joined pair, with no wait, to show that the shortcut is not
        // counted as part of that click.
        QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(runs, 3);
        QTest::qWait(interval + 50);

        // Two presses of the same kind, apart by more than the interval, count twice. The pointer
        // click that follows the second at once adds nothing, which takes the count from 3 to 5.
        pressAction();
        QTest::qWait(interval + 50);
        pressAction();
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(44, 17));
        QCOMPARE(runs, 5);
        QTest::qWait(interval + 50);

        // Anything done in between, a key or a press elsewhere, makes them two clicks.
        pressAction();
        QTest::keyClick(&window, Qt::Key_A);
        QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(44, 17));
        QCOMPARE(runs, 7);
        // The point (200, 150) lies outside the button. Without this click, the press action would
        // follow the button's last click closely enough to be joined with it, and the count would
        // stay at 7.
        QTest::mouseClick(window.content(), Qt::LeftButton, {}, QPoint(200, 150));
        pressAction();
        QCOMPARE(runs, 8);
        button.setEnabled(false);
        // With this wait, only the disabled state can keep the count at 8; a joined click could
        // otherwise hide a command that still ran.
        QTest::qWait(interval + 50);
        pressAction();
        QTest::keyClick(&window, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(runs, 8);
    }

    void aButtonWhoseHandlerTookTheReleaseIsNotLeftDown() {
        PlainWindow window;
        PushButton button(window.content());
        button.setGeometry(10, 10, 90, 35);
        Label elsewhere(window.content());
        elsewhere.setGeometry(120, 10, 90, 35);
        // As when the handler's message box gets the release of the mouse button.
        button.MouseDown = [&elsewhere](int, int) {
            QTest::mouseRelease(&elsewhere, Qt::LeftButton);
            return false;
        };
        window.Show();
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(5, 7));
        QVERIFY(!button.isDown());
    }

    void radioActionOnlyForTheUsersSelection() {
        PlainWindow window;
        GroupBox group(window.content());
        group.setGeometry(0, 0, 300, 200);
        RadioButton first(&group);
        RadioButton second(&group);
        first.setGeometry(10, 20, 100, 20);
        second.setGeometry(10, 50, 100, 20);
        int firstActions = 0;
        int secondActions = 0;
        first.Action = [&] { ++firstActions; };
        second.Action = [&] { ++secondActions; };
        window.Show();

        QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(5, 10));
        QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(firstActions, 1);
        QCOMPARE(secondActions, 1);
        QVERIFY(!first.value());
        QVERIFY(second.value());

        // Clicking the selected button again selects nothing new.
        QTest::mouseClick(&second, Qt::LeftButton, {}, QPoint(5, 10));
        QCOMPARE(secondActions, 1);
        QVERIFY(second.value());

        // Arrow keys select too, and so raise the action.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The arrow key moves the selection from the focused button, here from the second to the
        // first.
        second.setFocus();
        QTest::keyClick(&second, Qt::Key_Up);
        QVERIFY(first.value());
        QCOMPARE(firstActions, 2);

        // The program can clear the whole set, and raises nothing doing so.
        first.setValue(false);
        QVERIFY(!first.value());
        QVERIFY(!second.value());
        QVERIFY(second.autoExclusive());
        // Two actions of the first button and one of the second: the same total as before the set
        // was cleared.
        QCOMPARE(firstActions + secondActions, 3);
    }

    void controlsArePlacedInWindowCoordinates() {
        PlainWindow window;
        GroupBox outer(window.content());
        placeInWindow(outer, QRect(60, 100, 200, 90));
        GroupBox inner(&outer);
        // Inside the outer box this is (90, 0), from (150, 100) less (60, 100). A control's
        // position depends on where its parent stands, so parents are placed before their
        // children.
        placeInWindow(inner, QRect(150, 100, 110, 90));
        RadioButton radio(&inner);
        placeInWindow(radio, QRect(163, 124, 80, 20));
        // Relative to the inner box: 163 - 150 = 13 and 124 - 100 = 24. Going back,
        // windowGeometry() must add up the offsets of both boxes, 13 + 90 + 60 = 163.
        QCOMPARE(radio.geometry(), QRect(13, 24, 80, 20));
        QCOMPARE(windowGeometry(radio), QRect(163, 124, 80, 20));
        QCOMPARE(windowGeometry(inner), QRect(150, 100, 110, 90));
    }

    void labelKeepsItsCaptionAndFitsOneLine() {
        PlainWindow window;
        Label label(window.content());
        label.setGeometry(0, 0, 60, 20);
        QFont font;
        font.setPixelSize(14);
        label.setCaptionFont(font);
        label.setCaption(QStringLiteral("Nested Comparison Model"));
        QVERIFY(label.font().pixelSize() < 14);
        // The caption either fits the 60 pixels or the font has reached its floor of 6 pixels,
        // where it may still be too wide, depending on the fonts installed.
        QVERIFY(QFontMetrics(label.font()).horizontalAdvance(label.text()) <= 60 ||
                label.font().pixelSize() == 6);
        // The font asked for is kept apart from the shrunken one in use, so a shorter caption
        // later can start from 14 again.
        QCOMPARE(label.captionFont().pixelSize(), 14);

        // caption() returns the string as it was set, while the text drawn has the carriage return
        // removed.
        label.setCaption(QStringLiteral("ML\r\nScale"));
        QCOMPARE(label.caption(), QStringLiteral("ML\r\nScale"));
        QCOMPARE(label.text(), QStringLiteral("ML\nScale"));
    }

    void messageBoxAndBeepAreObservable() {
        QString shown;
        // The observer gets the box while MessageBox() is still running; accept() closes it, so
        // the call returns without a user.
        nestry::testing::app().setMessageObserver([&shown](QMessageBox& box) {
            shown = box.text();
            box.accept();
        });
        MessageBox(QStringLiteral("Please enter a value\n"));
        QCOMPARE(shown, QStringLiteral("Please enter a value\n"));

        int beeps = 0;
        nestry::testing::app().setBeepObserver([&beeps] { ++beeps; });
        Beep();
        Beep();
        QCOMPARE(beeps, 2);
    }

    // A line longer than Qt's box likes is wrapped; every line of it stays in sight, inside the
    // box, none cut off at its foot, also in a box made larger.
    void aMessageShowsEveryLineOfItsText_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("short") << QStringLiteral("Please enter a value\n");
        QTest::newRow("long") << QStringLiteral(
            "The degrees of freedom for the baseline model, \"55.5\", are not a whole number.\n"
            "Please enter them as a whole number.\n");
        QTest::newRow("longer") << QStringLiteral(
            "The SB chi-square value of the nested comparison model, \"1.23456e+0\", is not a "
            "number.\nPlease enter it with a decimal point and without thousands separators.\n");
    }

    void aMessageShowsEveryLineOfItsText() {
        QFETCH(QString, text);
        PlainWindow window;
        window.Show();
        // Faults are collected and checked after the box has closed. A QVERIFY inside the observer
        // would return from the lambda only, skip accept() and leave the box open.
        QStringList faults;
        nestry::testing::app().setMessageObserver([&](QMessageBox& box) {
            const auto check = [&](const char* when) {
                QTest::qWait(50);  // its layout settled, as the user sees it
                const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
                // The label's rectangle is moved into the box's coordinates, so that contains()
                // can tell whether any part of it lies outside the box.
                const QRect place(label->mapTo(&box, QPoint(0, 0)), label->size());
                // A wrapped label needs a height that depends on its present width, so it is
                // computed anew for each size of the box.
                const int needed = label->wordWrap() ? label->heightForWidth(label->width())
                                                     : label->sizeHint().height();
                if (needed > place.height() || !box.rect().contains(place))
                    faults << QStringLiteral("%1: the text needs %2 pixels of height and has %3")
                                  .arg(when)
                                  .arg(needed)
                                  .arg(place.height());
            };
            check("as shown");
            const int width = box.width();
            box.windowHandle()->setWindowStates(Qt::WindowMaximized);
            // Maximising is asynchronous, so the test waits until the width has grown. A box that
            // never grows is reported as a fault, as otherwise the second check would be skipped
            // unnoticed.
            if (QTest::qWaitFor([&] { return box.width() > width; }))
                check("maximised");
            else
                faults << QStringLiteral("the box was not maximised");
            box.accept();
        });
        MessageBox(text, &window);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("; ")));
    }

    void singleShotTimerFiresOnce() {
        QObject owner;
        Timer timer(&owner);
        int fired = 0;
        timer.Action = [&fired] { ++fired; };
        timer.setPeriod(20);
        // No start call follows: setting the period and the mode is enough to get the timer going.
        timer.setRunMode(RunMode::Single);
        // Ten periods of 20 ms, time enough for a repeating timer to fire more than once.
        QTest::qWait(200);
        QCOMPARE(fired, 1);
        QVERIFY(!timer.isActive());
    }

    void menuItemsRunTheirHandlerOrTheirDefault() {
        auto* window = new PlainWindow;
        auto* bar = new MenuBar;
        auto* menu = new MenuItem;
        menu->setName(QStringLiteral("EditMenu"));
        menu->setItemText(QStringLiteral("&Edit"));
        bar->append(menu);
        // Other and FileQuit both have no editing command. The first is disabled until a handler
        // is bound, whereas QuitMenuItem is enabled without one.
        const std::pair<const char*, EditCommand> rows[] = {
            {"SelectAll", EditCommand::SelectAll}, {"Cut", EditCommand::Cut},
            {"Paste", EditCommand::Paste},         {"Other", EditCommand::None},
            {"FileQuit", EditCommand::None},
        };
        for (const auto& [name, command] : rows) {
            MenuItem* item =
                QLatin1String(name) == QLatin1String("FileQuit") ? new QuitMenuItem : new MenuItem;
            item->setName(QString::fromLatin1(name));
            item->setItemText(QString::fromLatin1(name));
            item->setAutoEnable(true);
            item->setEditCommand(command);
            menu->append(item);
        }
        window->installMenuBar(bar);
        QCOMPARE(bar->find("Other")->isEnabled(), false);  // nothing serves it
        // An editing item answers the platform's keys for its command after its own.
        bar->find("Paste")->setCommandKey(QStringLiteral("Ctrl+V"));
        QCOMPARE(bar->find("Paste")->commandKey(), QStringLiteral("Ctrl+V"));
        for (const QKeySequence& key : QKeySequence::keyBindings(QKeySequence::Paste))
            QVERIFY(bar->find("Paste")->shortcuts().contains(key));
        QCOMPARE(bar->find("FileQuit")->isEnabled(), true);

        int others = 0;
        bar->bind(QStringLiteral("Other"), [&others] {
            ++others;
            return true;
        });
        QVERIFY(bar->find("Other")->isEnabled());
        bar->find("Other")->trigger();
        QCOMPARE(others, 1);
        // find() answers an unknown name with a null pointer, unlike bind(), which stops the
        // program.
        QCOMPARE(bar->find(QStringLiteral("Missing")), nullptr);

        // Without a handler the editing items act on the focused text field, and are enabled
        // while they can.
        auto* field = new TextField(window->content());
        field->setText(QStringLiteral("12.5"));
        window->Show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(!bar->find("Cut")->isEnabled());  // no text control has the focus
        field->setFocus();
        QVERIFY(bar->find("SelectAll")->isEnabled());
        QVERIFY(!bar->find("Cut")->isEnabled());  // nothing selected
        bar->find("SelectAll")->trigger();
        QVERIFY(bar->find("Cut")->isEnabled());
        bar->find("Cut")->trigger();
        QCOMPARE(field->text(), QString());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12.5"));
        // Cut has emptied the field, so there is nothing left to select.
        QVERIFY(!bar->find("SelectAll")->isEnabled());
        // The clipboard holds what Cut put there, so Paste brings the same text back.
        bar->find("Paste")->trigger();
        QCOMPARE(field->text(), QStringLiteral("12.5"));

        // A read-only field lends itself to selecting and copying only.
        field->setReadOnly(true);
        field->selectAll();
        QVERIFY(!bar->find("Cut")->isEnabled() && !bar->find("Paste")->isEnabled());
        // Triggered although disabled, to show that the text stays as it is even then.
        bar->find("Cut")->trigger();
        QCOMPARE(field->text(), QStringLiteral("12.5"));
    }

    // Run alone by ctest (toolkit.missing_menu_item), which expects the program to stop.
    void bindingToAMissingItemStopsTheProgram() {
        // The variable is the switch for the separate run. In an ordinary run of the whole class
        // it is unset, and the test is skipped, as stopping the program would end the remaining
        // tests too.
        if (qEnvironmentVariableIsEmpty("NESTRY_EXPECT_STOP"))
            QSKIP("stops the program: run alone as toolkit.missing_menu_item");
        MenuBar bar;
        bar.bind(QStringLiteral("Missing"), [] { return true; });
        // Reached only if bind() returns, which is the failure this test looks for.
        QFAIL("a binding to a missing item went on");
    }

    void oneInstancePerWindowClass() {
        PlainWindow& first = windowInstance<PlainWindow>();
        QVERIFY(first.isVisible());
        first.Hide();
        // Asking again returns the hidden window without showing it, as the next line checks.
        QCOMPARE(&windowInstance<PlainWindow>(), &first);  // hidden, still the same
        QVERIFY(!first.isVisible());
        first.Show();
        QVERIFY(first.isVisible());
        first.close();
        // After close() a usable window is expected, so its state is checked and not its address,
        // which might be used again. The count of one shows that the closed window is no longer
        // among them.
        PlainWindow& second = windowInstance<PlainWindow>();
        QVERIFY(!second.isClosed());
        QVERIFY(second.isVisible());
        QCOMPARE(nestry::testing::countWindows<PlainWindow>(), 1);
    }

    void iconReadsEachFileWhenFirstDrawn() {
        QTemporaryDir root;
        const QDir hicolor(root.filePath(QStringLiteral("icons/hicolor")));
        // Writes a square of one colour to the folder for its size, replacing an earlier file.
        // Changing the colour between draws reveals when the icon reads each file.
        auto draw = [&hicolor](int side, Qt::GlobalColor colour) {
            const QString folder = QStringLiteral("%1x%1/apps").arg(side);
            QVERIFY(hicolor.mkpath(folder));
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(colour);
            QVERIFY(image.save(hicolor.filePath(folder + "/test.png")));
        };
        for (int side : {16, 64, 512}) {
            draw(side, Qt::red);
        }
        // The name of this folder holds no size, so it must add nothing to the sizes listed below.
        QVERIFY(hicolor.mkpath(QStringLiteral("scalable/apps")));  // no size of its own
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("resources")));
        // The icons are found beside the resource folder, in icons/hicolor under the same root.
        // The setting is needed only while the icon is made; it is reset before any file is drawn,
        // so the icon must remember where its files are.
        nestry::testing::app().setResourceFolder(root.filePath(QStringLiteral("resources")));
        const QIcon icon = iconFromResources(QStringLiteral("test"));
        nestry::testing::app().setResourceFolder(QString());

        QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {64, 64}, {512, 512}}));
        // A pixmap of another size than asked for gives an invalid colour, which equals none of
        // the expected ones, so the comparison fails.
        auto colour = [&icon](int side) {
            const QImage image = icon.pixmap(QSize(side, side)).toImage();
            return image.size() == QSize(side, side) ? QColor(image.pixel(side / 2, side / 2))
                                                     : QColor();
        };
        draw(512, Qt::blue);  // not read yet: drawn as it is now
        QCOMPARE(colour(512), QColor(Qt::blue));
        QCOMPARE(colour(16), QColor(Qt::red));
        draw(16, Qt::blue);  // read once: drawn as it was
        QCOMPARE(colour(16), QColor(Qt::red));
        // The 64-pixel file has not been read so far, so green can come only from it: the 16-pixel
        // picture is red and the 512-pixel one blue.
        draw(64, Qt::green);  // 40 pixels come from the 64-pixel file
        QCOMPARE(colour(40), QColor(Qt::green));
    }

    void windowsOfferTheirWindowManagerTheSmallSizes() {
        QIcon icon;
        // Two sizes up to the limit and one at twice the limit, which the window must leave out of
        // its icon.
        for (int side : {16, kLargestWindowManagerIcon, 2 * kLargestWindowManagerIcon}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::red);
            icon.addPixmap(pixmap);
        }
        QApplication::setWindowIcon(icon);
        PlainWindow window;
        // Before Qt makes the platform window, which takes the icon its QWindow has by then.
        QVERIFY(!window.testAttribute(Qt::WA_WState_Created));
        QVERIFY(window.windowHandle());
        const QList<QSize> small{{16, 16}, {kLargestWindowManagerIcon, kLargestWindowManagerIcon}};
        QCOMPARE(window.windowHandle()->icon().availableSizes(), small);
        QCOMPARE(window.windowIcon().availableSizes(), small);
        // Looks at the middle of the small picture, to show that the pixels came along and not
        // just the sizes.
        QCOMPARE(window.windowIcon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8),
                 QColor(Qt::red));
        // The application's own icon keeps all three sizes; the large one is left out for the
        // window only.
        QCOMPARE(QApplication::windowIcon().availableSizes().size(), 3);
        // The application icon outlives the test, and cleanup() does not reset it.
        QApplication::setWindowIcon(QIcon());
    }

    void applicationMenuBarIsBuiltWhenFirstAskedFor() {
        int built = 0;
        // A function is handed over, not a bar. It runs at the first menuBar() call, and later
        // calls return the same bar without running it again.
        nestry::testing::app().setMenuBar([&built] {
            ++built;
            return new MenuBar();
        });
        QCOMPARE(built, 0);
        MenuBar* bar = nestry::testing::app().menuBar();
        QVERIFY(bar);
        QCOMPARE(nestry::testing::app().menuBar(), bar);
        QCOMPARE(built, 1);
        // Removes the function, which refers to the local counter, and the bar built by it.
        // cleanup() does not do this, so it has to happen here.
        nestry::testing::app().setMenuBar({});
        QVERIFY(!nestry::testing::app().menuBar());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output for it is included at the
// end, where the class is complete.
NESTRY_TOOLKIT_TEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
