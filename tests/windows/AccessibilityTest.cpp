// The windows as a screen reader meets them: what each text field answers, and what the
// program tells assistive technology as the user works. What it tells is recorded where Qt
// would hand it to the platform's bridge: the test's update handler is installed before the
// first control exists, so that the toolkit's own stands in front of it.
#include <QAccessible>
#include <QMessageBox>
#include <QTest>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AboutWnd.h"
#include "CalculatorDriver.h"
#include "TestApplication.h"
#include "Version.h"

using namespace nestry;
using namespace nestry::testing;

namespace {

// Copies out what the tests need, because the event itself lasts only as long as the call to the
// handler. The object is held by QPointer, which turns null when the object is destroyed, so a
// later control at the same address cannot be taken for it.
struct Told {
    QAccessible::Event type;
    QPointer<QObject> object;
    QAccessible::State changed;  // of a state change
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
};

// Grows in the order of telling, through record(). A test notes told.size() as a mark before an
// action and reads from there on; init() empties the list before each test and each data row, so a
// mark must not outlive its test.
std::vector<Told> told;

// Qt takes a plain function as update handler, with no place for context, which is why the record
// is a global. Role and name stay at NoRole and empty when the control offers no interface.
void record(QAccessibleEvent* event) {
    Told entry{event->type(), event->object(), {}, QAccessible::NoRole, {}};
    // The type must be checked before the cast, since only state changes carry these bits. They
    // say which states flipped, not what they flipped to: the new value has to be asked of the
    // control.
    if (event->type() == QAccessible::StateChanged) {
        entry.changed = static_cast<QAccessibleStateChangeEvent*>(event)->changedStates();
    }
    // An object being destroyed can no longer be asked about itself, so its entry keeps only the
    // type and the object.
    if (event->type() != QAccessible::ObjectDestroyed) {
        if (QAccessibleInterface* accessible = event->accessibleInterface()) {
            entry.role = accessible->role();
            // Read now and not when a test looks at the entry, as the name may have changed or the
            // control may be gone by then.
            entry.name = accessible->text(QAccessible::Name);
        }
    }
    told.push_back(entry);
}

// Ends the test run, naming the query, when a query has not returned within the limit: a
// query that spins would otherwise hold the test until ctest's timeout, unexplained.
class Deadline {
  public:
    explicit Deadline(std::chrono::seconds limit)
        : watch_([this, limit] {
              std::unique_lock lock(mutex_);
              // The predicate is tested before the first wait and after every wakeup. A query that
              // ends before this thread starts waiting is therefore not missed, and a spurious
              // wakeup does not count as the end. False comes back only when the limit has passed
              // with over_ still false.
              if (!ended_.wait_for(lock, limit, [this] { return over_; })) {
                  std::fprintf(stderr, "FAIL: %s did not return within %lld s\n", doing_.c_str(),
                               static_cast<long long>(limit.count()));
                  // Leaves without running destructors or exit handlers: the main thread is still
                  // inside the query and could not be unwound. Status 1 makes the run count as
                  // failed.
                  std::_Exit(1);
              }
          }) {}
    // Returns only when the watching thread has ended, since destroying a joinable std::thread
    // would terminate the program. The lock is given up before the join, because the watcher needs
    // the mutex to come back from its wait; joining with it held would deadlock.
    ~Deadline() {
        {
            const std::lock_guard lock(mutex_);
            over_ = true;
        }
        ended_.notify_one();
        watch_.join();
    }
    // The watching thread works through this object's address, so the object has to stay where it
    // was built.
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;

    // Names the query for the failure message, under the lock since the watcher reads the same
    // string. It does not restart the limit, which runs from construction.
    void doing(const QString& what) {
        const std::lock_guard lock(mutex_);
        doing_ = what.toStdString();
    }

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool over_ = false;
    std::string doing_ = "the test";
    // Declared last so that the mutex, the condition, the flag and the name all exist before the
    // thread starts to use them; members are built in the order of declaration.
    std::thread watch_;
};

// Null when the widget has no accessible interface or that interface has no text, so callers check
// before use. The interface belongs to Qt and is not deleted here.
QAccessibleTextInterface* textOf(QWidget& widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&widget);
    return accessible ? accessible->textInterface() : nullptr;
}

enum class Side { Before, At, After };

QString around(QAccessibleTextInterface& text, Side side, int offset,
               QAccessible::TextBoundaryType boundary, int* start, int* end) {
    switch (side) {
        case Side::Before:
            return text.textBeforeOffset(offset, boundary, start, end);
        case Side::At:
            return text.textAtOffset(offset, boundary, start, end);
        case Side::After:
            return text.textAfterOffset(offset, boundary, start, end);
    }
    // The switch returns for each of the three sides; this satisfies the compiler for a value
    // outside the enumeration.
    return {};
}

// The events told about a control since the mark.
std::vector<Told> toldAbout(const QObject* object, std::size_t since = 0) {
    std::vector<Told> about;
    // Starts at the mark, or at the beginning of the test when none is given. Entries whose object
    // has since been destroyed hold null and match no living control.
    for (std::size_t i = since; i < told.size(); ++i) {
        if (told[i].object == object) {
            about.push_back(told[i]);
        }
    }
    return about;
}

// A notification is recognised by its role together with the show event, and its name is the text
// to be spoken. Callers compare the whole list, so a message told twice, or an extra one, fails
// the test as much as a missing one.
QStringList notificationsSince(std::size_t mark) {
    QStringList names;
    for (std::size_t i = mark; i < told.size(); ++i) {
        if (told[i].type == QAccessible::ObjectShow && told[i].role == QAccessible::Notification) {
            names << told[i].name;
        }
    }
    return names;
}

// Values go to the fields by position, six at most. An empty string sends no keys, which is how an
// ML example passes over the two scaled fields: {"100", "50", "", "130", "55", ""} leaves
// BSBCHIfld and NSBCHIfld alone.
void typeExample(const QStringList& values) {
    const char* fields[] = {"BCHIfld", "BDFfld", "BSBCHIfld", "NCHIfld", "NDFfld", "NSBCHIfld"};
    for (int i = 0; i < values.size(); ++i) {
        QTest::keyClicks(&field(fields[i]), values[i]);
    }
}

// What the program tells reaches an update handler only while a platform's bridge to assistive
// technology is on (tests/desktops/atspi.sh switches one on).
bool bridgeOn() {
    return QAccessible::isActive();
}

}  // namespace

// Lets the data tables carry the type in a QVariant, as addColumn and QFETCH require.
Q_DECLARE_METATYPE(Side)
Q_DECLARE_METATYPE(QAccessible::TextBoundaryType)

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // In front of any control, so that what the toolkit passes on is what is recorded.
        QAccessible::installUpdateHandler(record);
        // Accepts a message box as soon as it is reported, so that no test stands waiting for
        // someone to close it.
        nestry::testing::app().setMessageObserver([](QMessageBox& box) { box.accept(); });
        // The bridge comes up some time after the start, hence the wait of up to ten seconds. With
        // the variable set, a missing bridge fails the whole run here; without it, the tests that
        // need a bridge merely skip.
        if (qEnvironmentVariableIsSet("NESTRY_ATSPI_BRIDGE")) {
            QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "Qt's AT-SPI bridge is not on",
                                      10000);
        }
    }

    // Keys and focus need an active window, so this waits for one first. Clearing comes
    // afterwards, so that what was told while the window opened is not counted as the test's.
    void init() {
        QVERIFY(QTest::qWaitForWindowActive(&w()));
        told.clear();
    }

    // Runs after every data row too, so no row meets fields that an earlier one filled.
    void cleanup() { testing::destroyWindows(); }

    // --- What a text field answers

    void aFieldAnswersEveryBoundaryQuery_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QAccessible::TextBoundaryType>("boundary");
        QTest::addColumn<Side>("side");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        using A = QAccessible;
        // A run of spaces counts as a word of its own: "12 345" falls into "12" (0 to 2), " " (2
        // to 3) and "345" (3 to 6). Offset 4 lies in "345", so the word before it is the space.
        struct Row {
            const char* text;
            A::TextBoundaryType boundary;
            Side side;
            int offset;
            const char* expected;
            // The range expected, with end exclusive: the character at 1 in "100" is "0", from 1
            // to 2. Where nothing lies on the side asked for, the range is empty at that end of
            // the text, 0 to 0 or 3 to 3. An offset of -1 stands for the end of the text, while
            // one beyond it, 4 in "100", is answered with -1 for both.
            int start, end;
        };
        // Start, middle and end of the text, for every kind of boundary; at the end there is
        // no character, but the word and the line are the last ones.
        const Row rows[] = {
            {"100", A::CharBoundary, Side::At, 0, "1", 0, 1},
            {"100", A::CharBoundary, Side::At, 1, "0", 1, 2},
            {"100", A::CharBoundary, Side::At, 3, "", 3, 3},
            {"100", A::CharBoundary, Side::Before, 3, "0", 2, 3},
            {"100", A::CharBoundary, Side::Before, 0, "", 0, 0},
            {"100", A::CharBoundary, Side::After, 0, "0", 1, 2},
            {"100", A::CharBoundary, Side::After, 3, "", 3, 3},
            {"100", A::WordBoundary, Side::At, 0, "100", 0, 3},
            {"100", A::WordBoundary, Side::At, 1, "100", 0, 3},
            {"100", A::WordBoundary, Side::At, 3, "100", 0, 3},
            {"100", A::WordBoundary, Side::At, -1, "100", 0, 3},
            {"100", A::WordBoundary, Side::Before, 3, "", 0, 0},
            {"100", A::WordBoundary, Side::After, 0, "", 3, 3},
            {"100", A::WordBoundary, Side::After, 3, "", 3, 3},
            {"100", A::SentenceBoundary, Side::At, 3, "100", 0, 3},
            {"100", A::SentenceBoundary, Side::After, 1, "", 3, 3},
            {"100", A::LineBoundary, Side::At, 0, "100", 0, 3},
            {"100", A::LineBoundary, Side::At, 3, "100", 0, 3},
            {"100", A::LineBoundary, Side::Before, 3, "", 0, 0},
            {"100", A::LineBoundary, Side::After, 1, "", 3, 3},
            {"100", A::ParagraphBoundary, Side::At, 3, "100", 0, 3},
            {"100", A::NoBoundary, Side::At, 2, "100", 0, 3},
            {"100", A::WordBoundary, Side::At, 4, "", -1, -1},
            {"16.667", A::WordBoundary, Side::At, 3, "16.667", 0, 6},
            {"16.667", A::WordBoundary, Side::At, 6, "16.667", 0, 6},
            {"12 345", A::WordBoundary, Side::At, 0, "12", 0, 2},
            {"12 345", A::WordBoundary, Side::At, 2, " ", 2, 3},
            {"12 345", A::WordBoundary, Side::At, 6, "345", 3, 6},
            {"12 345", A::WordBoundary, Side::Before, 4, " ", 2, 3},
            {"12 345", A::WordBoundary, Side::After, 1, " ", 2, 3},
            {"12 345", A::WordBoundary, Side::After, 6, "", 6, 6},
            {"12 345", A::CharBoundary, Side::Before, 6, "5", 5, 6},
            {"", A::WordBoundary, Side::At, 0, "", 0, 0},
            {"", A::CharBoundary, Side::After, 0, "", 0, 0},
            {"", A::LineBoundary, Side::Before, 0, "", 0, 0},
        };
        // Indexed by the value of Side, so the order here has to follow the enumeration.
        const char* sides[] = {"before", "at", "after"};
        for (const Row& row : rows) {
            QTest::addRow("'%s' %s %d, boundary %d", row.text, sides[static_cast<int>(row.side)],
                          row.offset, static_cast<int>(row.boundary))
                << QString(row.text) << row.boundary << row.side << row.offset
                << QString(row.expected) << row.start << row.end;
        }
    }

    void aFieldAnswersEveryBoundaryQuery() {
        QFETCH(QString, text);
        QFETCH(QAccessible::TextBoundaryType, boundary);
        QFETCH(Side, side);
        QFETCH(int, offset);
        QFETCH(QString, expected);
        QFETCH(int, start);
        QFETCH(int, end);
        select("MLRadioButton");
        // Set directly and not typed, so that the field's key filter has no say in what text a row
        // can ask about.
        field("BCHIfld").setText(text);
        QAccessibleTextInterface* accessible = textOf(field("BCHIfld"));
        QVERIFY(accessible);
        // No row expects -2, whereas -1 is a real answer; a query that leaves its outputs
        // untouched is thus found out.
        int answeredStart = -2;
        int answeredEnd = -2;
        QString answer;
        {
            // The inner scope ends the watch as soon as the query is back, before the comparisons.
            // The row's tag spells out the query, so the message of a hanging one says which it
            // was.
            Deadline deadline(std::chrono::seconds(5));
            deadline.doing(QString("the query %1").arg(QTest::currentDataTag()));
            answer = around(*accessible, side, offset, boundary, &answeredStart, &answeredEnd);
        }
        QCOMPARE(answer, expected);
        QCOMPARE(answeredStart, start);
        QCOMPARE(answeredEnd, end);
    }

    void aFieldsTextIsOneRunOfAttributes_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::newRow("entry") << "NCHIfld"
                               << "130";
        QTest::newRow("df") << "NDFfld"
                            << "55";
        QTest::newRow("empty") << "BCHIfld"
                               << "";
    }

    void aFieldsTextIsOneRunOfAttributes() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        select("MLRadioButton");
        // The fetched name hides the function field() here, hence the qualified call.
        QTest::keyClicks(&testing::field(field), typed);
        QAccessibleTextInterface* text = textOf(testing::field(field));
        QVERIFY(text);
        QCOMPARE(text->characterCount(), typed.size());
        QCOMPARE(text->text(0, text->characterCount()), typed);
        // Includes the position after the last character, where a caret can stand. For "130",
        // offsets 0 to 3 must each answer 0 to 3; for the empty text the loop still runs once and
        // expects 0 to 0.
        for (int offset = 0; offset <= typed.size(); ++offset) {
            int start = -2;
            int end = -2;
            text->attributes(offset, &start, &end);
            QCOMPARE(start, 0);
            QCOMPARE(end, typed.size());
        }
    }

    // Results are written by the program, not typed, and must still read as one line and one run
    // of attributes. The scaled test with a program chosen is used because it fills all six result
    // fields.
    void aResultIsReadWhole() {
        select("SBRadioButton");
        select("ERadioButton");
        typeExample({"100", "50", "80", "130", "55", "100"});
        press(w().computeBtn());
        const QStringList results = {"RCHIfld", "RDFfld", "RPfld", "RSBCHIfld", "BSfld", "NSfld"};
        for (const QString& name : results) {
            QAccessibleTextInterface* text = textOf(field(name));
            QVERIFY(text);
            int start = -2;
            int end = -2;
            QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end),
                     field(name).text());
            text->attributes(0, &start, &end);
            QCOMPARE(end - start, field(name).text().size());
        }
    }

    void aFieldAnswersItsSelection() {
        select("MLRadioButton");
        QTest::keyClicks(&field("BCHIfld"), "100");
        QTest::keyClick(&field("BCHIfld"), Qt::Key_Tab);
        // Shift+Tab arrives in Qt as Key_Backtab. Coming back by keyboard selects the whole text,
        // which gives the one selection from 0 to 3 checked below.
        QTest::keyClick(&field("BDFfld"), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focused(), QString("BCHIfld"));
        QAccessibleTextInterface* text = textOf(field("BCHIfld"));
        QVERIFY(text);
        int start = -2;
        int end = -2;
        QCOMPARE(text->selectionCount(), 1);
        text->selection(0, &start, &end);
        QCOMPARE(QPair(start, end), QPair(0, 3));

        // Moving right out of a selection drops it and leaves the caret at its end, offset 3.
        QTest::keyClick(&field("BCHIfld"), Qt::Key_Right);
        QCOMPARE(text->selectionCount(), 0);
        QCOMPARE(text->cursorPosition(), 3);

        // The end is exclusive here as well: 1 to 3 of "100" selects "00".
        text->setSelection(0, 1, 3);
        QCOMPARE(field("BCHIfld").selectedText(), QString("00"));
        text->removeSelection(0);
        QVERIFY(!field("BCHIfld").hasSelectedText());
    }

    // An assistive technology's edit is the user's: the field's limit holds, refusing what does
    // not fit whole, and a read-only field takes none.
    void anEditByAssistiveTechnologyIsTheUsers() {
        select("MLRadioButton");
        QAccessibleInterface* df = QAccessible::queryAccessibleInterface(&field("BDFfld"));
        // Seven characters exceed the limit and none may be kept; cutting the text to fit would
        // leave its first digits in the field. The five that follow do fit and go in whole.
        df->editableTextInterface()->insertText(0, "1234567");
        QCOMPARE(field("BDFfld").text(), QString());
        df->editableTextInterface()->insertText(0, "12345");
        QCOMPARE(field("BDFfld").text(), QString("12345"));
        // Setting the value replaces all of the text, where insertText adds to it.
        df->setText(QAccessible::Value, "42");
        QCOMPARE(field("BDFfld").text(), QString("42"));

        // The program can still write to a read-only field, which gives the refused edits
        // something to spoil. Both ways in are tried: replacing characters 0 to 5, all of ".0052",
        // and setting the value.
        field("RPfld").setText(".0052");
        QAccessibleInterface* probability = QAccessible::queryAccessibleInterface(&field("RPfld"));
        QVERIFY(probability->state().readOnly);
        probability->editableTextInterface()->replaceText(0, 5, "1");
        probability->setText(QAccessible::Value, "1");
        QCOMPARE(field("RPfld").text(), QString(".0052"));
    }

    // --- What the program tells

    void calculateTellsTheResults_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("spoken");
        // The figures can be checked by hand: 130 - 100 = 30 and 55 - 50 = 5; the scale factors
        // are 100 / 80 = 1.25 and 130 / 100 = 1.3. The scaled difference divides 30 by (55 * 1.3 -
        // 50 * 1.25) / 5 = 1.8, which gives 16.667.
        QTest::newRow("scaled") << QStringList{"SBRadioButton", "ERadioButton"}
                                << QStringList{"100", "50", "80", "130", "55", "100"}
                                << "SB Diff 16.667, df Diff 5, Probability .0052, ML Diff 30.000, "
                                   "Baseline ML Scale factor 1.25000, Nested ML Scale factor "
                                   "1.30000";
        // Here the divisor is 20 * .94225 - 19 * 1.00308, about -0.2136, and 5.880 divided by it
        // gives -27.533. No probability belongs to a negative chi-square, so NaN and the warning
        // are spoken in its place.
        QTest::newRow("negative") << QStringList{"SBRadioButton", "ERadioButton"}
                                  << QStringList{"13.993", "19", "13.950", "19.873", "20", "21.091"}
                                  << "SB Diff -27.533, df Diff 1, Probability NaN, Warning: "
                                     "Negative chi-square difference, ML Diff 5.880, Baseline ML "
                                     "Scale factor 1.00308, Nested ML Scale factor .94225";
        QTest::newRow("ML") << QStringList{"MLRadioButton"}
                            << QStringList{"100", "50", "", "130", "55", ""}
                            << "ML Diff 30.000, df Diff 5, Probability .0001";
    }

    void calculateTellsTheResults() {
        if (!bridgeOn())
            QSKIP("no bridge to assistive technology is on");
        QFETCH(QStringList, choices);
        QFETCH(QStringList, values);
        QFETCH(QString, spoken);
        for (const QString& choice : choices)
            select(choice);
        typeExample(values);
        // Kept to show that the results are told without the focus being moved to them.
        const QString focus = focused();
        const std::size_t mark = told.size();
        press(w().computeBtn());
        QCOMPARE(notificationsSince(mark), QStringList{spoken});
        QCOMPARE(focused(), focus);

        // Told again, the same, by the next Calculate.
        const std::size_t again = told.size();
        press(w().computeBtn());
        QCOMPARE(notificationsSince(again), QStringList{spoken});
    }

    // What a drop of two outputs filled, told where the focus is.
    void dropTellsWhatItFilled() {
        if (!bridgeOn())
            QSKIP("no bridge to assistive technology is on");
        // dropAt() takes ownership and deletes the data, so it must not be touched after that
        // call.
        auto* mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(NESTRY_OUTPUTS_DIR "/lavaan_ml_three.txt"),
                       QUrl::fromLocalFile(NESTRY_OUTPUTS_DIR "/lavaan_ml_equal.txt")});
        // dropAt() processes pending events before it returns, so what the drop set off is on
        // record when the list is read.
        const std::size_t mark = told.size();
        dropAt(mime, QPoint(30, 450));
        QCOMPARE(notificationsSince(mark),
                 QStringList{"Baseline Model: ML Chi-Square 85.306, df 24, from "
                             "lavaan_ml_three.txt; Nested Comparison Model: ML Chi-Square "
                             "87.971, df 25, from lavaan_ml_equal.txt"});
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));
    }

    void aFieldIsToldFocusedBeforeItsCaret_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("New") << "New";
        QTest::newRow("Shift+Tab back") << "Shift+Tab back";
    }

    // A screen reader that hears of a field's caret or selection before its focus takes the
    // focus for moved already and says nothing.
    void aFieldIsToldFocusedBeforeItsCaret() {
        if (!bridgeOn())
            QSKIP("no bridge to assistive technology is on");
        QFETCH(QString, how);
        select("MLRadioButton");
        typeExample({"100", "50", "", "130", "55", ""});
        QTest::mouseClick(&field("NDFfld"), Qt::LeftButton);
        QString target = "BDFfld";
        std::size_t mark = 0;
        // The mark is taken after Calculate, so only what New causes is judged.
        if (how == "New") {
            press(w().computeBtn());
            mark = told.size();
            press(w().NewBtn());
            target = "NCHIfld";
        } else {
            // Two steps back, NDFfld to NCHIfld to BDFfld. Each key goes to the field that should
            // hold the focus at that moment.
            mark = told.size();
            QTest::keyClick(&field("NDFfld"), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClick(&field("NCHIfld"), Qt::Key_Backtab, Qt::ShiftModifier);
        }
        QCOMPARE(focused(), target);
        // Selection changes count as caret news. "focus, caret" passes and "caret, focus" fails;
        // an empty list fails too, and is tested first because first() needs an element.
        QStringList order;
        for (const Told& entry : toldAbout(&field(target), mark)) {
            if (entry.type == QAccessible::Focus) {
                order << "focus";
            } else if (entry.type == QAccessible::TextCaretMoved ||
                       entry.type == QAccessible::TextSelectionChanged) {
                order << "caret";
            }
        }
        QVERIFY2(!order.isEmpty() && order.first() == "focus", qPrintable(order.join(", ")));
        // The fields the program wrote into without the focus told no caret at all.
        for (const QString& name : QStringList{"BCHIfld", "BDFfld", "RCHIfld"}) {
            // The target may tell its caret, having the focus. NCHIfld is not in the list because
            // it receives the focus in both rows.
            if (name == target)
                continue;
            for (const Told& entry : toldAbout(&field(name), mark)) {
                QVERIFY2(entry.type != QAccessible::TextCaretMoved, qPrintable(name));
            }
        }
    }

    void aControlShownLaterIsToldVisible_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("ML rows") << QStringList{"MLRadioButton"} << QStringList{}
                                 << QStringList{"Blabel", "BCHIlabel", "BCHIfld", "NDFlabel"};
        QTest::newRow("SEM Program") << QStringList{"SBRadioButton"} << QStringList{}
                                     << QStringList{"SEMgroup", "ERadioButton", "LRadioButton"};
        QTest::newRow("results and warning")
            << QStringList{"SBRadioButton", "ERadioButton"}
            << QStringList{"13.993", "19", "13.950", "19.873", "20", "21.091"}
            << QStringList{"RCHIlabel", "RPfld", "BSlabel", "WarnLabel"};
    }

    void aControlShownLaterIsToldVisible() {
        if (!bridgeOn())
            QSKIP("no bridge to assistive technology is on");
        QFETCH(QStringList, choices);
        QFETCH(QStringList, values);
        QFETCH(QStringList, controls);
        // Guards the premise: a control already in sight would have no change to tell.
        for (const QString& name : controls)
            QVERIFY(!control(name).isVisible());
        for (const QString& choice : choices)
            select(choice);
        // Rows without values only choose buttons; the others need a calculation to bring their
        // controls into sight.
        if (!values.isEmpty()) {
            typeExample(values);
            press(w().computeBtn());
        }
        // Looks for an event in which visibility flipped, then asks the control itself which way,
        // since the event does not say. False when no such event was told, even if the control's
        // state is right.
        auto toldVisible = [](const QString& name, bool visible) {
            for (const Told& entry : toldAbout(&control(name))) {
                if (entry.type == QAccessible::StateChanged && entry.changed.invisible) {
                    QAccessibleInterface* accessible =
                        QAccessible::queryAccessibleInterface(&control(name));
                    return accessible->state().invisible == !visible;
                }
            }
            return false;
        };
        for (const QString& name : controls) {
            QVERIFY(control(name).isVisible());
            QVERIFY2(toldVisible(name, true), qPrintable(name));
        }
        // The lambda searches the whole record, so the events of showing must go before those of
        // hiding are looked for.
        told.clear();
        press(w().ClearBtn());
        for (const QString& name : controls) {
            QVERIFY2(toldVisible(name, false), qPrintable(name));
        }
    }

    void theSplashIsNamedAfterTheProgram() {
        // init() has opened the calculator; it is closed so that the splash is met alone.
        // cleanup() calls destroyWindows() again afterwards.
        testing::destroyWindows();
        AboutWnd& splash = windows::AboutWnd();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&splash);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Nestry"));
        QCOMPARE(accessible->text(QAccessible::Description),
                 QString::fromUtf8(kNotice.data(), kNotice.size()));
        // Qt would by default take a window's accessible name from its title. With the title
        // empty, the name above has to have been set for its own sake.
        QVERIFY(splash.windowTitle().isEmpty());
    }
};

NESTRY_TEST_MAIN(AccessibilityTest)
#include "AccessibilityTest.moc"
