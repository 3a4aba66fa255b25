// The calculator off its designed paths: a second click, arrow keys, Tab and Space, the Edit
// menu and its shortcuts on the results, the Info window's size, assistive technology.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "CalculatorDriver.h"
#include "TestApplication.h"
#include "helpWnd.h"

using namespace nestry;
using namespace nestry::testing;

namespace {

// Sends the key to whichever widget has the focus at the moment of the call, so a run of calls
// follows the focus as each key moves it. With no focused widget the check fails and returns
// before the pointer is used.
void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClick(focus, key, modifiers);
}

// Tab (or Shift+Tab) from the focused control round to it again.
QStringList tabCycle(bool backwards = false) {
    // The list opens with the starting control and leaves it out when the focus comes back, so two
    // stops give two names. The focus ends where it began, and callers go on from there with their
    // next key.
    QStringList cycle;
    QWidget* start = QApplication::focusWidget();
    do {
        cycle << QApplication::focusWidget()->objectName();
        // Qt reports Shift+Tab as a key of its own, Key_Backtab, with Shift still held, so going
        // backwards needs both the other key and the modifier.
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
    } while (QApplication::focusWidget() != start && cycle.size() < 40);
    // A focus that never returns to its start ends the loop at 40 names, and the caller's
    // comparison then fails instead of the test hanging.
    return cycle;
}

}  // namespace

// Drives the calculator through its own controls and compares what it then shows. Qt Test runs
// init and cleanup around each test function and each data row, so the handler counts start from
// nothing every time.
class OffPathTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    QHash<QString, int> actions_;  // how often each selection handler ran

  private slots:
    void init() {
        actions_.clear();
        recordMessages(messages_);
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        // The reference cast throws if a listed name is not a radio button, so a wrong entry in
        // either list stops the test at once.
        for (const QString& name : kTests + kProgramButtons) {
            auto& radio = dynamic_cast<toolkit::RadioButton&>(control(name));
            // The capture copies the present handler before the assignment replaces it, so the
            // wrapper counts and then calls the original, not itself. The name is copied too,
            // because the joined list it comes from is gone by the time a handler runs.
            radio.Action = [this, name, handler = radio.Action] {
                ++actions_[name];
                handler();
            };
        }
    }

    // The windows go because init wraps the handlers it finds: on a window kept from the test
    // before, it would wrap a wrapper, and one selection would count twice.
    void cleanup() {
        testing::destroyWindows();
        nestry::testing::app().setMessageObserver({});
    }

    void aSecondClickOnASelectedButtonChangesNothing_data() {
        QTest::addColumn<QString>("program");
        for (const char* program : {"ERadioButton", "MRadioButton", "LRadioButton"})
            QTest::newRow(program) << QString(program);
    }

    void aSecondClickOnASelectedButtonChangesNothing() {
        QFETCH(QString, program);
        select("SBRadioButton");
        select(program);
        // The flag is true for LISREL alone, which takes its own form of the example; EQS and
        // Mplus share the other.
        enterExample(program == "LRadioButton");
        press(w().computeBtn());
        const auto textsBefore = texts();
        const QStringList shownBefore = shown();
        const QStringList selectionBefore = selection();
        QCOMPARE(selectionBefore, (QStringList{"SBRadioButton", program}));

        // Both selected buttons are clicked again, the test first and then the program, and the
        // state is compared after each, so a change made by one cannot be hidden by the other.
        for (const QString& again : {QStringLiteral("SBRadioButton"), program}) {
            select(again);
            QCOMPARE(selection(), selectionBefore);
            QCOMPARE(shown(), shownBefore);
            QCOMPARE(texts(), textsBefore);
        }
        // The one run counted is that of the first select. Had the second click reached the
        // handler, the count would be 2.
        QCOMPARE(actions_.value("SBRadioButton"), 1);
        QCOMPARE(actions_.value(program), 1);
        // Calculating again from untouched fields must give the same texts, which shows that the
        // second clicks left the inputs usable as well as looking the same.
        press(w().computeBtn());
        QCOMPARE(messages_, QStringList{});
        QCOMPARE(texts(), textsBefore);
    }

    void arrowKeysMoveWithinTheirSet_data() {
        // A row gives the buttons selected beforehand, the button that gets the key, the key, and
        // then the selection and the focus expected afterwards.
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("focus");
        const QStringList ml = {"MLRadioButton"};
        const QStringList sb = {"SBRadioButton"};
        // Puts a program after the scaled test, so sbWith("ERadioButton") is SBRadioButton,
        // ERadioButton, the order in which they are selected.
        auto sbWith = [&sb](const char* program) { return sb + QStringList{program}; };
        auto row = [](const char* name, QStringList choices, const char* from, int key,
                      QStringList selection, const char* focus) {
            QTest::newRow(name) << choices << QString(from) << key << selection << QString(focus);
        };
        // The sets are vertical: Left and Right do nothing, and Up at the first button or Down at
        // the last stays put without wrapping round.
        row("Right from ML", ml, "MLRadioButton", Qt::Key_Right, ml, "MLRadioButton");
        row("Up from ML", ml, "MLRadioButton", Qt::Key_Up, ml, "MLRadioButton");
        row("Down from ML", ml, "MLRadioButton", Qt::Key_Down, sb, "SBRadioButton");
        row("Down from SB", sb, "SBRadioButton", Qt::Key_Down, sb, "SBRadioButton");
        row("Right from SB", sb, "SBRadioButton", Qt::Key_Right, sb, "SBRadioButton");
        // Selecting ML completes the choice, so the focus goes on to the first field. Down from ML
        // stays on SB instead, where a program has still to be chosen.
        row("Up from SB", sb, "SBRadioButton", Qt::Key_Up, ml, "BCHIfld");
        row("Down from EQS", sbWith("ERadioButton"), "ERadioButton", Qt::Key_Down,
            sbWith("MRadioButton"), "BCHIfld");
        row("Up from LISREL", sbWith("LRadioButton"), "LRadioButton", Qt::Key_Up,
            sbWith("MRadioButton"), "BCHIfld");
        row("Down from LISREL", sbWith("LRadioButton"), "LRadioButton", Qt::Key_Down,
            sbWith("LRadioButton"), "LRadioButton");
        row("Left from Mplus", sbWith("MRadioButton"), "MRadioButton", Qt::Key_Left,
            sbWith("MRadioButton"), "MRadioButton");
        // SB is the last of its set. Down must not cross into the program set, even with a program
        // selected there.
        row("Down from SB with EQS", sbWith("ERadioButton"), "SBRadioButton", Qt::Key_Down,
            sbWith("ERadioButton"), "SBRadioButton");
    }

    void arrowKeysMoveWithinTheirSet() {
        QFETCH(QStringList, choices);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QStringList, selection);
        QFETCH(QString, focus);
        for (const QString& choice : choices)
            select(choice);
        // A copy of the counts so far, since selecting the choices has already run handlers that
        // must not be credited to the arrow key.
        const QHash<QString, int> before = actions_;
        // Selecting may have moved the focus to a field, so it is put back on the button under
        // test before the key is sent.
        control(from).setFocus();
        QTest::keyClick(&control(from), Qt::Key(key));

        // The fetched variable named selection hides the helper of that name, hence the qualified
        // call.
        QCOMPARE(testing::selection(), selection);
        QCOMPARE(shown(), sorted(rowsFor(selection)));
        QCOMPARE(focused(), focus);
        // Exactly the handler of a newly selected button ran, once.
        for (const QString& name : kTests + kProgramButtons) {
            // Down from EQS, for example, turns SB and EQS into SB and Mplus: Mplus alone is new
            // and must count 1, while SB, selected before and after, and EQS, now deselected, must
            // count 0.
            const bool chosen = selection.contains(name) && !choices.contains(name);
            QCOMPARE(actions_.value(name) - before.value(name), chosen ? 1 : 0);
        }
    }

    void theKeyboardAloneChoosesTypesAndReachesEveryField() {
        press(w().ClearBtn());
        QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        // With nothing selected, Down moves the focus without selecting, so Space is needed to
        // choose SB.
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        QCOMPARE(selection(), QStringList{"SBRadioButton"});
        // Each set is one stop for Tab, entered at its first button while none is selected.
        QCOMPARE(tabCycle(), (QStringList{"SBRadioButton", "ERadioButton"}));
        // The cycle ended back on SB, so a single Tab reaches the program set.
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("ERadioButton"));
        key(Qt::Key_Space);
        QCOMPARE(selection(), (QStringList{"SBRadioButton", "ERadioButton"}));
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));

        // Each value goes to the field the last Tab reached, so the comparison below also proves
        // the tab order of the six entry fields.
        for (const char* value : {"100", "50", "80", "130", "55", "100"}) {
            QTest::keyClicks(QApplication::focusWidget(), value);
            key(Qt::Key_Tab);
        }
        QCOMPARE((QStringList{w().BCHIfld().text(), w().BDFfld().text(), w().BSBCHIfld().text(),
                              w().NCHIfld().text(), w().NDFfld().text(), w().NSBCHIfld().text()}),
                 (QStringList{"100", "50", "80", "130", "55", "100"}));
        press(w().computeBtn());
        // The scale factors are 100/80 = 1.25 and 130/100 = 1.3. The difference is scaled by (55 ×
        // 1.3 − 50 × 1.25) / 5 = 1.8, and 30 / 1.8 = 16.667 on 5 degrees of freedom has this
        // probability.
        QCOMPARE(w().RPfld().text(), QStringLiteral(".0052"));

        w().BCHIfld().setFocus();
        // Fourteen stops: the six entry fields, the selected button of each set, then the six
        // results. The push buttons are not among them.
        const QStringList forwards = {"BCHIfld", "BDFfld",    "BSBCHIfld",     "NCHIfld",
                                      "NDFfld",  "NSBCHIfld", "SBRadioButton", "ERadioButton",
                                      "RCHIfld", "RDFfld",    "RPfld",         "BSfld",
                                      "NSfld",   "RSBCHIfld"};
        QCOMPARE(tabCycle(), forwards);
        QStringList backwards = forwards;
        // Both cycles start at BCHIfld, so the first name stays and the rest are reversed: going
        // backwards, RSBCHIfld comes next and BDFfld last.
        std::reverse(backwards.begin() + 1, backwards.end());
        QCOMPARE(tabCycle(true), backwards);

        // After LISREL and Clear All the set is entered again at its first button.
        select("LRadioButton");
        press(w().ClearBtn());
        key(Qt::Key_Down);
        key(Qt::Key_Space);
        key(Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("ERadioButton"));
        QCOMPARE(tabCycle(), (QStringList{"ERadioButton", "SBRadioButton"}));
        // Within the set the arrow keys move, and select once a button is selected.
        key(Qt::Key_Down);
        QCOMPARE(focused(), QStringLiteral("MRadioButton"));
        QCOMPARE(selection(), QStringList{"SBRadioButton"});
        key(Qt::Key_Space);
        key(Qt::Key_Tab);  // from BCHIfld, where Mplus put the focus
        QCOMPARE(focused(), QStringLiteral("BDFfld"));
    }

    void readOnlyResultsRefuseEditing_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("command");
        for (const QString& field : kResultFields) {
            for (const char* command :
                 {"EditPaste", "EditCut", "EditClear", "EditUndo", "Ctrl+V", "Ctrl+X", "Ctrl+Z"}) {
                QTest::newRow(qPrintable(field + " " + command)) << field << QString(command);
            }
        }
    }

    void readOnlyResultsRefuseEditing() {
        QFETCH(QString, field);
        QFETCH(QString, command);
        select("SBRadioButton");
        select("ERadioButton");
        enterExample(false);
        press(w().computeBtn());
        // Qualified because the fetched variable named field hides the helper.
        auto& target = testing::field(field);
        const QString result = target.text();
        QVERIFY(!result.isEmpty());
        // Differs from the results, so a paste would show in the field and a cut or copy would
        // show on the clipboard.
        QApplication::clipboard()->setText(QStringLiteral("0.9"));

        QTest::mouseClick(&target, Qt::LeftButton);
        QCOMPARE(focused(), field);
        // Everything is selected first, so that a cut, clear or paste would have text to act on
        // and an unchanged field means a refusal.
        QTest::keyClick(&target, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(target.selectedText(), result);
        if (command.startsWith("Edit")) {
            toolkit::MenuItem& item = *w().windowMenuBar()->find(command);
            QVERIFY(!item.isEnabled());
            // Triggered although disabled, to show that the command does nothing even when it is
            // called directly.
            item.trigger();
        } else {
            QTest::keySequence(&target, QKeySequence(command));
        }
        QCOMPARE(target.text(), result);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("0.9"));
    }

    void readOnlyResultsCanBeCopied() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        press(w().computeBtn());
        QTest::mouseClick(&w().RPfld(), Qt::LeftButton);
        QVERIFY(w().EditSelectAll().isEnabled());
        QVERIFY(!w().EditCopy().isEnabled());  // nothing selected yet
        w().EditSelectAll().trigger();
        QVERIFY(w().EditCopy().isEnabled());
        w().EditCopy().trigger();
        // The difference is 110 − 100 = 10 on 52 − 50 = 2 degrees of freedom, and exp(−10 / 2)
        // rounds to .0067.
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(".0067"));

        QTest::mouseClick(&w().RCHIfld(), Qt::LeftButton);
        QTest::keyClick(&w().RCHIfld(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&w().RCHIfld(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("10.000"));

        // In an entry field the same items can edit.
        QTest::mouseClick(&w().NCHIfld(), Qt::LeftButton);
        QVERIFY(w().EditPaste().isEnabled());
        QTest::keyClick(&w().NCHIfld(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(w().EditCut().isEnabled() && w().EditClear().isEnabled());
        w().EditClear().trigger();
        QCOMPARE(w().NCHIfld().text(), QString());
        QVERIFY(w().EditUndo().isEnabled());
        w().EditUndo().trigger();
        QCOMPARE(w().NCHIfld().text(), QStringLiteral("110"));
    }

    // A paste longer than the room left is refused whole, whatever it would replace: the
    // field and its undo history stay as they were. One that fits is an edit like any other.
    void aPasteThatDoesNotFitLeavesTheFieldAndItsUndo_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("overSelection");
        QTest::newRow("Ctrl+V") << "Ctrl+V" << false;
        QTest::newRow("Edit > Paste") << "EditPaste" << false;
        QTest::newRow("Ctrl+V over a selection") << "Ctrl+V" << true;
    }

    void aPasteThatDoesNotFitLeavesTheFieldAndItsUndo() {
        QFETCH(QString, route);
        QFETCH(bool, overSelection);
        select("MLRadioButton");
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));
        type({{"BCHIfld", "12"}});
        // With overSelection the whole field is selected again before each paste, so the pasted
        // text would replace the content instead of adding to it.
        const auto paste = [&](const char* text) {
            if (overSelection)
                key(Qt::Key_A, Qt::ControlModifier);
            QApplication::clipboard()->setText(text);
            if (route == "Ctrl+V")
                key(Qt::Key_V, Qt::ControlModifier);
            else
                w().EditPaste().trigger();
        };
        // Eleven characters: after "12" they would make 13, and even in place of it they exceed
        // the ten the field takes.
        paste("34567890123");
        QCOMPARE(w().BCHIfld().text(), QStringLiteral("12"));
        // Both texts fill the field to exactly ten characters: eight added to the two present, or
        // ten replacing them.
        paste(overSelection ? "3456789012" : "34567890");
        QCOMPARE(w().BCHIfld().text(),
                 overSelection ? QStringLiteral("3456789012") : QStringLiteral("1234567890"));

        // One undo must lead straight back to "12". A refused paste that had left a step behind
        // would need another.
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w().BCHIfld().text(), QStringLiteral("12"));
        QVERIFY(w().EditUndo().isEnabled());
        key(Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w().BCHIfld().text(), QString());
    }

    // At start the window keeps the focus itself, not its first control; Tab enters the
    // controls at the first of the tab order.
    void noControlHasTheFocusAtStart() {
        QCOMPARE(QApplication::focusWidget(), &w());
        QTest::keyClick(&w(), Qt::Key_Tab);
        QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        QCOMPARE(actions_.value("MLRadioButton"), 0);  // entering selects nothing
    }

    // New disables itself while it handles its press, so the release never reaches it; it
    // must not stay drawn down, nor Calculate after a refusal's message box.
    void aButtonIsNotLeftDownByItsOwnCommand() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        press(w().computeBtn());
        QVERIFY(!w().computeBtn().isDown());
        QVERIFY(w().NewBtn().isEnabled());
        // New moves the nested model's values to the baseline, so 110 appears in BCHIfld below and
        // the nested fields are left empty.
        press(w().NewBtn());
        QVERIFY(!w().NewBtn().isEnabled());
        QVERIFY(!w().NewBtn().isDown());
        QCOMPARE(w().BCHIfld().text(), QStringLiteral("110"));
        press(w().computeBtn());  // refused: the nested model is empty
        QCOMPARE(messages_.size(), 1);
        QVERIFY(!w().computeBtn().isDown());
    }

    // Only Probability goes without a focus ring: focused, it looks as it does unfocused, while
    // a result with a ring shows its focus.
    void theProbabilityDrawsNoFocusRing() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        press(w().computeBtn());
        // Takes the picture after placing the focus itself, so the order in which a comparison
        // evaluates its two sides does not matter. The mouse reason is used because Qt selects a
        // line edit's text when Tab brings the focus, and that would change the picture too.
        const auto looks = [](toolkit::TextField& result, bool focused) {
            if (focused) {
                result.setFocus(Qt::MouseFocusReason);
            } else {
                w().BCHIfld().setFocus(Qt::MouseFocusReason);
            }
            return result.grab().toImage();
        };
        QCOMPARE(looks(w().RPfld(), true), looks(w().RPfld(), false));
        // The counterpart of the check above: it proves that a focus ring does show up in these
        // pictures.
        QVERIFY(looks(w().RCHIfld(), true) != looks(w().RCHIfld(), false));
    }

    void theInfoWindowKeepsWithinItsLimits() {
        helpWnd& info = windows::helpWnd();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        const int menuHeight = info.windowMenuBar()->height();
        // The window's own limits, which the window manager reads: the content's and the menu.
        QCOMPARE(info.maximumSize(), QSize(1100, 1100 + menuHeight));
        QCOMPARE(info.minimumWidth(), 64);
        // Only the width is over its limit, so it is cut to 1100 while the height of 1000 stands.
        // The comparison is retried because the window system may apply a resize later.
        info.resize(1200, 1000);
        QTRY_COMPARE(info.size(), QSize(1100, 1000));
        QCOMPARE(info.content()->width(), 1100);
        // QRect's right edge is left + width − 1, so a field reaching the edge of content 1100
        // wide ends at 1099.
        QCOMPARE(toolkit::windowGeometry(info.EditField1()).right(), info.content()->width() - 1);
        info.resize(10, 10);
        QTRY_COMPARE(info.width(), 64);
    }

    void everyControlHasAnAccessibleName_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        const std::pair<const char*, const char*> rows[] = {
            {"BCHIfld", "Baseline ML Chi-Square"},
            {"BDFfld", "Baseline df"},
            {"BSBCHIfld", "Baseline SB Chi-Square"},
            {"NTWLSBfld", "Baseline NTWLS Chi-Square"},
            {"BSfld", "Baseline ML Scale factor"},
            {"NCHIfld", "Nested ML Chi-Square"},
            {"NDFfld", "Nested df"},
            {"NSBCHIfld", "Nested SB Chi-Square"},
            {"NTWLSNfld", "Nested NTWLS Chi-Square"},
            {"NSfld", "Nested ML Scale factor"},
            {"RCHIfld", "ML Diff"},
            {"RDFfld", "df Diff"},
            {"RSBCHIfld", "SB Diff"},
            {"RPfld", "Probability"},
            {"MLRadioButton", "ML Goodness-of-fit"},
            {"SBRadioButton", "Satorra-Bentler Scaled"},
            {"ERadioButton", "EQS"},
            {"MRadioButton", "Mplus"},
            {"LRadioButton", "LISREL"},
            {"computeBtn", "Calculate"},
            {"NewBtn", "New"},
            {"ClearBtn", "Clear All"},
            {"helpBtn", "Info"},
            {"CHIgroup", "Chi-Square"},
            {"SEMgroup", "SEM Program"},
            {"WarnLabel", "Warning: Negative chi-square difference"},
        };
        // The control's name also names the data row, so a failure tells which control it is.
        for (const auto& [control, name] : rows)
            QTest::newRow(control) << QString(control) << QString::fromUtf8(name);
    }

    void everyControlHasAnAccessibleName() {
        QFETCH(QString, control);
        QFETCH(QString, name);
        // The fetched variable named control hides the helper, hence the qualified call. The query
        // can return null, which is checked before the name is read.
        QAccessibleInterface* accessible =
            QAccessible::queryAccessibleInterface(&testing::control(control));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
};

NESTRY_TEST_MAIN(OffPathTest)
#include "OffPathTest.moc"
