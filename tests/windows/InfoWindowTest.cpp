/*
 * Drives the Info window through the calculator's button and menu items and through its own menu,
 * and checks its identity, geometry, text and painted selection. The tests reach the windows
 * through the accessors in windows, which hand back the same window while it stays open, so
 * instances can be counted and addresses compared. After each test cleanup destroys the windows,
 * so edits, sizes and hidden states do not carry over. The paste and selection tests first wait
 * for a window to become active, because focus depends on it.
 */
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "AboutWnd.h"
#include "CalculatorDriver.h"
#include "ControlWnd.h"
#include "TestApplication.h"
#include "Windows.h"
#include "helpWnd.h"

using namespace nestry;

class InfoWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() {
        testing::destroyWindows();
        // The paste test's observer holds a reference to a local counter, so it must be gone
        // before a later test can beep.
        nestry::testing::app().setBeepObserver({});
    }

    void infoButtonAndItemShowOneInfoWindow() {
        QCOMPARE(testing::countWindows<helpWnd>(), 0);
        testing::press(windows::ControlWnd().helpBtn());
        QCOMPARE(testing::countWindows<helpWnd>(), 1);
        helpWnd* info = &windows::helpWnd();
        QVERIFY(info->isVisible());
        // Hiding keeps the object alive, so the button and the menu item must both bring back this
        // same window instead of building a second one.
        info->Hide();
        testing::press(windows::ControlWnd().helpBtn());
        windows::ControlWnd().InfoItem().trigger();
        QCOMPARE(testing::countWindows<helpWnd>(), 1);
        QCOMPARE(&windows::helpWnd(), info);
        QVERIFY(info->isVisible());
    }

    void infoWindowAsBuilt() {
        helpWnd& info = windows::helpWnd();
        QCOMPARE(info.windowTitle(), QStringLiteral("Info"));
        QCOMPARE(info.content()->size(), QSize(550, 500));
        QCOMPARE(info.content()->minimumSize(), QSize(64, 64));
        QCOMPARE(info.content()->maximumSize(), QSize(1100, 1100));
        QVERIFY(!(info.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(info.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(dynamic_cast<MenuBar1*>(info.windowMenuBar()));
        QVERIFY(info.windowMenuBar() != windows::ControlWnd().windowMenuBar());

        toolkit::TextArea& area = info.EditField1();
        // The area starts one pixel outside the content at the left and top. From the 550 by 500
        // content come the width 550 + 1 = 551 and the height 500 - 2 = 498.
        QCOMPARE(toolkit::windowGeometry(area), QRect(-1, -1, 551, 498));
        // The help text ends its lines in CR LF, while the text widget gives back a bare LF, so
        // the expected text is converted first.
        QCOMPARE(area.toPlainText(), helpText().replace("\r\n", "\n"));
        QVERIFY(!area.isReadOnly());
        // Tab typed in the text moves the focus on instead of inserting a tab character, and Tab
        // from elsewhere does not stop here.
        QVERIFY(area.tabChangesFocus());
        QVERIFY(!(area.focusPolicy() & Qt::TabFocus));
        QCOMPARE(area.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(area.lineWrapMode(), QTextEdit::WidgetWidth);
        QCOMPARE(area.font().pointSize(), 12);
    }

    void theTextAreaFillsTheWindowAtAnySize() {
        helpWnd& info = windows::helpWnd();
        const int menuHeight = info.windowMenuBar()->height();
        for (QSize size : {QSize(64, 64), QSize(800, 300), QSize(1100, 1100)}) {
            // The window's height includes its menu bar, so the bar's height is added to give the
            // content the size asked for. At 800 by 300 the text area must then be 801 by 298.
            info.resize(size.width(), size.height() + menuHeight);
            QTRY_COMPARE(info.content()->size(), size);
            QCOMPARE(toolkit::windowGeometry(info.EditField1()),
                     QRect(-1, -1, size.width() + 1, size.height() - 2));
        }
    }

    void helpTextTopicsAndLineEnds() {
        const QString text = helpText();
        QVERIFY(text.startsWith("Chi-Square Difference Test"));
        QCOMPARE(text.count("\n"), text.count("\r\n"));  // every line ends in CR LF
        QVERIFY(text.contains("\r\n\r\n"));
        const QStringList inOrder = {
            "plain subtraction",           "Satorra-Bentler", "LISREL 8",
            "for each of the three",       "negative",        "Later versions",
            "A Multidisciplinary Journal", "--------",        "without warranty"};
        // Each search starts where the previous topic was found, so a topic that occurs only
        // before its predecessor fails.
        qsizetype at = 0;
        for (const QString& topic : inOrder) {
            const qsizetype found = text.indexOf(topic, at);
            QVERIFY2(found >= 0, qPrintable(topic));
            at = found;
        }
    }

    void editsAreLostWhenTheWindowCloses() {
        helpWnd& first = windows::helpWnd();
        first.EditField1().setFocus();
        QTest::keyClicks(&first.EditField1(), "my note");
        QVERIFY(first.EditField1().toPlainText().contains("my note"));
        first.close();
        helpWnd& second = windows::helpWnd();
        // A new window may be allocated at the closed one's address. The right side runs only when
        // the addresses are equal, so first is then a name for the live second window and can be
        // read.
        QVERIFY(&second != &first || !first.isClosed());
        QCOMPARE(second.EditField1().toPlainText(), helpText().replace("\r\n", "\n"));
    }

    void menuItemsInEachWindow() {
        ControlWnd& calculator = windows::ControlWnd();
        // This text marks the calculator: finding it again after ControlItem shows that the hidden
        // window came back with its contents.
        calculator.RPfld().show();
        calculator.RPfld().setText(".0052");
        helpWnd& info = windows::helpWnd();
        QVERIFY(!info.InfoItem().isEnabled());
        QVERIFY(!info.AboutItem().isEnabled());
        QVERIFY(info.FileQuit().isEnabled());  // quits by its own class
        QVERIFY(!info.FileQuit().isBound());

        calculator.Hide();
        info.ControlItem().trigger();
        QVERIFY(calculator.isVisible());
        QCOMPARE(calculator.RPfld().text(), QStringLiteral(".0052"));
        QCOMPARE(testing::countWindows<ControlWnd>(), 1);
    }

    void pasteGoesAroundTheKeyFilter() {
        ControlWnd& calculator = windows::ControlWnd();
        QVERIFY(QTest::qWaitForWindowActive(&calculator));
        int beeps = 0;
        nestry::testing::app().setBeepObserver([&beeps] { ++beeps; });
        // A hidden field cannot take the focus, and Paste acts on the focused field, so it is
        // shown first.
        calculator.BCHIfld().show();
        calculator.BCHIfld().setFocus();
        // The letters and the space must arrive unchanged and without a beep, although the field
        // takes numbers.
        QApplication::clipboard()->setText(QStringLiteral("1e5 abc"));
        calculator.EditPaste().trigger();
        QCOMPARE(calculator.BCHIfld().text(), QStringLiteral("1e5 abc"));
        QCOMPARE(beeps, 0);
    }

    // The text's selection shows only while the text has the focus: when the user turns to the
    // calculator, no highlight stays behind in the Info window.
    void theSelectionHidesWithoutTheFocus() {
        testing::press(windows::ControlWnd().helpBtn());
        helpWnd& info = windows::helpWnd();
        QVERIFY(QTest::qWaitForWindowActive(&info));
        toolkit::TextArea& area = info.EditField1();
        QTest::mouseClick(area.viewport(), Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(&area, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(area.textCursor().hasSelection());
        const QPalette desktop = QApplication::palette();
        // Renders the text's viewport and counts the pixels in the desktop's highlight colours,
        // active or inactive. A pixel counts twice when both colours are the same, so a count is
        // good for comparing with zero or a rough threshold, not as an area.
        const auto highlighted = [&area, &desktop] {
            const QImage image = area.viewport()->grab().toImage();
            int count = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                        count +=
                            image.pixelColor(x, y) == desktop.color(group, QPalette::Highlight);
            return count;
        };
        // With all the text selected the highlight covers far more than 1000 pixels, which rules
        // out a few chance matches.
        QVERIFY(highlighted() > 1000);

        info.ControlItem().trigger();
        QVERIFY(QTest::qWaitForWindowActive(&windows::ControlWnd()));
        QVERIFY(!area.hasFocus());
        QCOMPARE(highlighted(), 0);
        QVERIFY(area.textCursor().hasSelection());  // hidden, not dropped

        // Coming back through the button must return the focus to the text, and with it the
        // highlight of the selection kept meanwhile.
        testing::press(windows::ControlWnd().helpBtn());
        QVERIFY(QTest::qWaitForWindowActive(&info));
        QTRY_VERIFY(area.hasFocus());
        QVERIFY(highlighted() > 1000);
    }

    void aboutShowsTheSplash() {
        windows::ControlWnd().AboutItem().trigger();
        QVERIFY(windows::AboutWnd().isVisible());
        QCOMPARE(testing::countWindows<AboutWnd>(), 1);
    }
};

NESTRY_TEST_MAIN(InfoWindowTest)
#include "InfoWindowTest.moc"
