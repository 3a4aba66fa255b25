// The calculator from the keyboard alone. Its buttons act on the pointer's press and take no
// focus, so their shortcuts are the keyboard's way to them: from a field, from a radio button
// or from the window itself, each runs exactly the button's command, and nothing when the
// button is disabled.
#include <QApplication>
#include <QTest>

#include "CalculatorDriver.h"
#include "TestApplication.h"
#include "helpWnd.h"

using namespace nestry;
using namespace nestry::testing;

namespace {

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// Presses the key where the focus is, as the keyboard does.
void press(const Press& key) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key.key, key.modifiers);
}

void pressTab(int times = 1) {
    for (int i = 0; i < times; ++i)
        press({Qt::Key_Tab, {}});
}

const QHash<QString, Press> kShortcuts = {
    {"Ctrl+Return", {Qt::Key_Return, Qt::ControlModifier}},
    {"Ctrl+Enter", {Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier}},
    {"F1", {Qt::Key_F1, {}}},
    {"Ctrl+N", {Qt::Key_N, Qt::ControlModifier}},
    {"Ctrl+L", {Qt::Key_L, Qt::ControlModifier}},
};

}  // namespace

class KeyboardTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    int beeps_ = 0;

  private slots:
    void init() {
        recordMessages(messages_, &beeps_);
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }

    void cleanup() {
        testing::destroyWindows();
        nestry::testing::app().setMessageObserver({});
        nestry::testing::app().setBeepObserver({});
    }

    void shortcutsRunTheCommandsWhereverTheFocusIs_data() {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("focus");  // empty: the window itself
        for (const char* shortcut : {"Ctrl+Return", "Ctrl+Enter", "F1", "Ctrl+N", "Ctrl+L"}) {
            for (const char* focus : {"NSBCHIfld", "BDFfld", "ERadioButton", "RSBCHIfld", ""})
                QTest::addRow("%s in %s", shortcut, *focus ? focus : "the window")
                    << shortcut << focus;
        }
    }

    // The scaled worked example, calculated once (so that New is enabled), then the shortcut.
    void shortcutsRunTheCommandsWhereverTheFocusIs() {
        QFETCH(QString, shortcut);
        QFETCH(QString, focus);
        select("SBRadioButton");
        select("ERadioButton");
        enterExample(false);
        testing::press(w().computeBtn());
        QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("16.667"));
        const bool calculate = shortcut == "Ctrl+Return" || shortcut == "Ctrl+Enter";
        if (calculate) {
            // The calculation is made again from what the fields hold now.
            w().NSBCHIfld().setText("110");
        }
        if (focus.isEmpty()) {
            w().setFocus();
        } else {
            control(focus).setFocus();
        }
        press(kShortcuts[shortcut]);

        QCOMPARE(beeps_, 0);
        QCOMPARE(messages_, QStringList{});
        if (calculate) {
            QCOMPARE(w().NSfld().text(), QStringLiteral("1.18182"));
            QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("60.000"));
            QCOMPARE(focused(), focus);  // the result is read where the user is
        } else if (shortcut == "F1") {
            QCOMPARE(testing::countWindows<helpWnd>(), 1);
            QVERIFY(windows::helpWnd().isVisible());
            QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("16.667"));
        } else if (shortcut == "Ctrl+N") {
            QCOMPARE(w().BCHIfld().text(), QStringLiteral("130"));
            QCOMPARE(w().BSBCHIfld().text(), QStringLiteral("100"));
            QCOMPARE(w().NCHIfld().text(), QString());
            QVERIFY(!w().NewBtn().isEnabled());
            QCOMPARE(focused(), QStringLiteral("NCHIfld"));
        } else {
            QCOMPARE(shown(), QStringList{});
            QCOMPARE(selection(), QStringList{});
            QCOMPARE(w().BCHIfld().text(), QString());
            QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        }
    }

    // A disabled New stays disabled to its shortcut: before any calculation, and after New
    // has run once.
    void aDisabledNewDoesNothingByItsShortcut() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        w().NDFfld().setFocus();
        const auto before = texts();
        press(kShortcuts["Ctrl+N"]);
        QCOMPARE(texts(), before);
        QCOMPARE(focused(), QStringLiteral("NDFfld"));

        press(kShortcuts["Ctrl+Return"]);
        press(kShortcuts["Ctrl+N"]);
        QCOMPARE(w().BCHIfld().text(), QStringLiteral("110"));
        const auto afterNew = texts();
        w().BDFfld().setFocus();
        press(kShortcuts["Ctrl+N"]);
        QCOMPARE(texts(), afterNew);
        QCOMPARE(beeps_, 0);
    }

    // A refusal by the shortcut is the button's: its message, then the cursor in the field.
    void aRefusalByShortcutMovesTheFocusAsTheButtonDoes() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}});
        w().BCHIfld().setFocus();
        press(kShortcuts["Ctrl+Enter"]);
        QCOMPARE(
            messages_,
            QStringList{"Please enter the degrees of freedom for the nested comparison model\n"});
        QCOMPARE(focused(), QStringLiteral("NDFfld"));
    }

    // The keys the fields refuse stay refused, and the buttons stay out of the keyboard's way.
    void theDesignedKeysAreUnchanged() {
        select("MLRadioButton");
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            press({key, {}});
        }
        QCOMPARE(beeps_, 3);
        QCOMPARE(messages_, QStringList{});
        QCOMPARE(w().RCHIfld().isVisible(), false);
        for (const char* button : {"computeBtn", "ClearBtn", "helpBtn", "NewBtn"})
            QCOMPARE(control(button).focusPolicy(), Qt::NoFocus);
    }

    // A chain of two tests from the first Tab to Clear All, without the mouse.
    void aChainOfTestsWithTheKeyboardAlone() {
        QCOMPARE(QApplication::focusWidget(), &w());
        QTest::keyClick(&w(), Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        press({Qt::Key_Down, {}});
        press({Qt::Key_Space, {}});
        QCOMPARE(selection(), QStringList{"SBRadioButton"});
        pressTab();
        QCOMPARE(focused(), QStringLiteral("ERadioButton"));
        press({Qt::Key_Space, {}});
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));
        for (const char* text : {"100", "50", "80", "130", "55", "100"}) {
            QTest::keyClicks(QApplication::focusWidget(), text);
            pressTab();
        }
        QCOMPARE((QStringList{w().BCHIfld().text(), w().BDFfld().text(), w().BSBCHIfld().text(),
                              w().NCHIfld().text(), w().NDFfld().text(), w().NSBCHIfld().text()}),
                 (QStringList{"100", "50", "80", "130", "55", "100"}));
        press(kShortcuts["Ctrl+Return"]);
        QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("16.667"));
        QCOMPARE(w().RPfld().text(), QStringLiteral(".0052"));

        press(kShortcuts["Ctrl+N"]);
        QCOMPARE(focused(), QStringLiteral("NCHIfld"));
        QTest::keyClicks(&w().NCHIfld(), "150");
        pressTab();
        QTest::keyClicks(QApplication::focusWidget(), "60");
        pressTab();
        QTest::keyClicks(QApplication::focusWidget(), "110");
        press(kShortcuts["Ctrl+Return"]);
        QCOMPARE(w().RCHIfld().text(), QStringLiteral("20.000"));
        QCOMPARE(w().RDFfld().text(), QStringLiteral("5"));
        QCOMPARE(w().BSfld().text(), QStringLiteral("1.30000"));

        press(kShortcuts["F1"]);
        QVERIFY(windows::helpWnd().isVisible());
        w().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        press(kShortcuts["Ctrl+L"]);
        QCOMPARE(shown(), QStringList{});
        QCOMPARE(messages_, QStringList{});
        QCOMPARE(beeps_, 0);
    }
};

NESTRY_TEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
