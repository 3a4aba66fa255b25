#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "CalculatorDriver.h"
#include "TestApplication.h"

using namespace nestry;
using namespace nestry::testing;

class CalculatorTest : public QObject {
    Q_OBJECT

    QStringList messages_;
    int beeps_ = 0;

  private slots:
    void init() {
        recordMessages(messages_, &beeps_);
        QVERIFY(QTest::qWaitForWindowActive(&w()));
    }

    void cleanup() { testing::destroyWindows(); }

    // --- choice of test and program

    void choicesShowTheirRows_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("focus");
        QTest::newRow("ML") << QStringList{"MLRadioButton"} << kMlRows << "BCHIfld";
        QTest::newRow("SB") << QStringList{"SBRadioButton"} << kPrograms << "SBRadioButton";
        QTest::newRow("SB, EQS") << QStringList{"SBRadioButton", "ERadioButton"}
                                 << kPrograms + kMlRows + kSbRows << "BCHIfld";
        QTest::newRow("SB, Mplus") << QStringList{"SBRadioButton", "MRadioButton"}
                                   << kPrograms + kMlRows + kSbRows << "BCHIfld";
        QTest::newRow("SB, LISREL") << QStringList{"SBRadioButton", "LRadioButton"}
                                    << kPrograms + kMlRows + kSbRows + kNtwlsRows << "BCHIfld";
        QTest::newRow("LISREL, then EQS")
            << QStringList{"SBRadioButton", "LRadioButton", "ERadioButton"}
            << kPrograms + kMlRows + kSbRows << "BCHIfld";
        QTest::newRow("SB, EQS, then ML")
            << QStringList{"SBRadioButton", "ERadioButton", "MLRadioButton"} << kMlRows
            << "BCHIfld";
    }

    void choicesShowTheirRows() {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, rows);
        QFETCH(QString, focus);
        for (const QString& choice : choices)
            select(choice);
        QCOMPARE(shown(), sorted(rows));
        QCOMPARE(focused(), focus);
        QVERIFY(!w().NewBtn().isEnabled());
        for (const QString& name : kFields)
            QVERIFY2(field(name).text().isEmpty(), qPrintable(name));
        const QStringList programs = {"ERadioButton", "MRadioButton", "LRadioButton"};
        for (const QString& program : programs) {
            QCOMPARE(selected(program), program == choices.last());
        }
    }

    void mlEmptiesAllButTheBaselineNtwls() {
        select("SBRadioButton");
        select("LRadioButton");
        enterExample(true);
        press(w().computeBtn());
        select("MLRadioButton");
        for (const QString& name : kFields) {
            QCOMPARE(field(name).text().isEmpty(), name != "NTWLSBfld");
        }
        select("SBRadioButton");
        select("LRadioButton");
        QCOMPARE(field("NTWLSBfld").text(), QStringLiteral("105"));
        QVERIFY(field("NTWLSBfld").isVisible());
        QVERIFY(field("NTWLSNfld").text().isEmpty());
    }

    void sbEmptiesOnlyTheMlEntriesAndResults() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        press(w().computeBtn());
        // Texts an earlier scaled test can leave in the hidden fields.
        const QStringList kept = {"BSBCHIfld", "NSBCHIfld", "NTWLSBfld", "NTWLSNfld",
                                  "BSfld",     "NSfld",     "RSBCHIfld"};
        for (const QString& name : kept)
            field(name).setText("7");

        select("SBRadioButton");
        for (const QString& name : kFields) {
            QCOMPARE(field(name).text(), kept.contains(name) ? QStringLiteral("7") : QString());
        }
        QCOMPARE(shown(), sorted(kPrograms));
        QVERIFY(!selected("MLRadioButton"));
    }

    void switchingProgramKeepsEntriesAndDifferences() {
        select("SBRadioButton");
        select("ERadioButton");
        enterExample(true);  // NTWLS values typed while their rows are hidden do not matter
        press(w().computeBtn());
        QVERIFY(w().NewBtn().isEnabled());
        const auto before = texts();

        select("LRadioButton");
        const auto after = texts();
        for (const QString& name : kFields) {
            const bool dropped = name == "RPfld" || name == "BSfld" || name == "NSfld";
            QCOMPARE(after[name], dropped ? QString() : before[name]);
        }
        QCOMPARE(shown(), sorted(kPrograms + kMlRows + kSbRows + kNtwlsRows + kSbResult +
                                 QStringList{"RCHIlabel", "RCHIfld", "RDFlabel", "RDFfld"}));
        QVERIFY(w().NewBtn().isEnabled());
    }

    // --- Calculate

    void refusalsShowTheMessageAndMoveTheFocus_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QString>("nestedChi");
        QTest::addColumn<QString>("nestedDf");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        QTest::newRow("no test") << QStringList{} << ""
                                 << ""
                                 << "Select either ML difference or "
                                    "SB difference test."
                                 << "";
        QTest::newRow("no program") << QStringList{"SBRadioButton"} << ""
                                    << ""
                                    << "Select the SEM program used to compute chi-square "
                                       "values."
                                    << "SBRadioButton";
        QTest::newRow("empty nested df")
            << QStringList{"MLRadioButton"} << "130"
            << ""
            << "Please enter the degrees of freedom for the nested comparison model\n"
            << "NDFfld";
        QTest::newRow("nested chi-square too small")
            << QStringList{"MLRadioButton"} << "99.5"
            << "55"
            << "Nested chi-square must be larger than ML chi-square.\n"
            << "BCHIfld";
    }

    void refusalsShowTheMessageAndMoveTheFocus() {
        QFETCH(QStringList, choices);
        QFETCH(QString, nestedChi);
        QFETCH(QString, nestedDf);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        for (const QString& choice : choices)
            select(choice);
        if (w().BCHIfld().isVisible()) {
            type({{"BCHIfld", "100"}, {"BDFfld", "50"}});
            QTest::keyClicks(&w().NCHIfld(), nestedChi);
            QTest::keyClicks(&w().NDFfld(), nestedDf);
            w().NCHIfld().setFocus();  // the cursor is elsewhere when Calculate is pressed
        }
        const QString focusBefore = focused();
        const QStringList shownBefore = shown();
        press(w().computeBtn());
        QCOMPARE(messages_, QStringList{message});
        QCOMPARE(focused(), focus.isEmpty() ? focusBefore : focus);
        QCOMPARE(shown(), shownBefore);
        QVERIFY(!w().NewBtn().isEnabled());
    }

    // A paste passes no key filter: Calculate reads each text whole, as one number, or
    // refuses it naming the field and what it holds, with the cursor put there.
    void pastedTextsAreReadWholeOrRefused_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");      // empty: read, with these results
        QTest::addColumn<QStringList>("results");  // RCHI, RDF, RSBCHI
        const QString decimal =
            "Please enter it with a decimal point and without thousands separators.\n";
        const struct {
            const char* name;
            const char* text;
            QString message;
            QStringList results;
        } cases[] = {
            {"BCHIfld",
             "1,980.5",
             "The ML chi-square value of the baseline model, \"1,980.5\", is not a number.\n" +
                 decimal,
             {}},
            {"NCHIfld",
             "142,5",
             "The ML chi-square value of the nested comparison model, \"142,5\", is not a "
             "number.\n" +
                 decimal,
             {}},
            {"NSBCHIfld",
             "abc",
             "The SB chi-square value of the nested comparison model, \"abc\", is not a "
             "number.\n" +
                 decimal,
             {}},
            {"BCHIfld",
             "-100",
             "The ML chi-square value of the baseline model, \"-100\", is negative.\nA "
             "chi-square value is never below 0.\n",
             {}},
            {"NDFfld",
             "55.5",
             "The degrees of freedom for the nested comparison model, \"55.5\", are not a whole "
             "number.\nPlease enter them as a whole number.\n",
             {}},
            {"NCHIfld", "1e+05", {}, {"99900.000", "5", "9.092"}},
            {"NDFfld", "1e+02", {}, {"30.000", "50", "22.222"}},
            {"BSBCHIfld", " 80 ", {}, {"30.000", "5", "16.667"}},
            {"BCHIfld", "100.", {}, {"30.000", "5", "16.667"}},
        };
        for (const char* route : {"Ctrl+V", "Edit > Paste"}) {
            for (const auto& c : cases) {
                QTest::addRow("%s %s into %s", route, c.text, c.name)
                    << route << c.name << c.text << c.message << c.results;
            }
        }
    }

    void pastedTextsAreReadWholeOrRefused() {
        QFETCH(QString, route);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, message);
        QFETCH(QStringList, results);
        select("SBRadioButton");
        select("ERadioButton");
        enterExample(false);
        toolkit::TextField& target = field(name);
        target.clear();
        target.setFocus();
        QApplication::clipboard()->setText(text);
        if (route == "Ctrl+V")
            QTest::keyClick(&target, Qt::Key_V, Qt::ControlModifier);
        else
            w().EditPaste().trigger();
        QCOMPARE(target.text(), text);
        w().NCHIfld().setFocus();
        if (name == "NCHIfld")
            w().BCHIfld().setFocus();
        press(w().computeBtn());
        if (!message.isEmpty()) {
            QCOMPARE(messages_, QStringList{message});
            QCOMPARE(focused(), name);
            for (const QString& result : kResultFields)
                QCOMPARE(field(result).text(), QString());
            QVERIFY(!w().NewBtn().isEnabled());
            return;
        }
        QCOMPARE(messages_, QStringList{});
        QCOMPARE((QStringList{w().RCHIfld().text(), w().RDFfld().text(), w().RSBCHIfld().text()}),
                 results);
    }

    // Four chi-squares copied from a word processor with their thousands separators: the first
    // is refused, where before each read as the number in front of its comma (ML Diff 1.000,
    // SB Diff .083, p .9999). Without the separators they give the pair's results.
    void aPairPastedWithThousandsSeparatorsIsNotMisread() {
        select("SBRadioButton");
        select("ERadioButton");
        const std::pair<const char*, const char*> entries[] = {{"BCHIfld", "1,980.5"},
                                                               {"BSBCHIfld", "1,650.4"},
                                                               {"NCHIfld", "2,010.5"},
                                                               {"NSBCHIfld", "1,671.3"}};
        for (const auto& [name, text] : entries) {
            field(name).setFocus();
            QApplication::clipboard()->setText(text);
            w().EditPaste().trigger();
        }
        type({{"BDFfld", "50"}, {"NDFfld", "55"}});
        press(w().computeBtn());
        QCOMPARE(messages_.size(), 1);
        QVERIFY(messages_[0].contains("\"1,980.5\""));
        QCOMPARE(focused(), QStringLiteral("BCHIfld"));
        QCOMPARE(w().RCHIfld().text(), QString());

        for (const auto& [name, text] : entries) {
            field(name).setText(QString(text).remove(','));
        }
        press(w().computeBtn());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE((QStringList{w().RCHIfld().text(), w().RSBCHIfld().text(), w().RPfld().text()}),
                 (QStringList{"30.000", "24.343", ".0002"}));
    }

    // R prints 123456 as 1.23456e+05, eleven characters: the ten a chi-square field takes would
    // read as 1.23456. Such a paste goes in whole or not at all.
    void aPasteLongerThanTheFieldChangesNothing() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "130"}, {"NDFfld", "55"}});
        const std::pair<const char*, const char*> pastes[] = {{"NCHIfld", "1.23456e+05"},
                                                              {"NDFfld", "123456"}};
        for (const auto& [name, text] : pastes) {
            field(name).setFocus();
            field(name).selectAll();
            QApplication::clipboard()->setText(text);
            w().EditPaste().trigger();
        }
        QCOMPARE(beeps_, 2);
        QCOMPARE(w().NCHIfld().text(), QStringLiteral("130"));
        QCOMPARE(w().NDFfld().text(), QStringLiteral("55"));
        press(w().computeBtn());
        QCOMPARE(w().RCHIfld().text(), QStringLiteral("30.000"));
    }

    void mlResultsAppearAndStayThroughARefusal() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "110"}, {"NDFfld", "52"}});
        press(w().computeBtn());
        QVERIFY(messages_.isEmpty());
        QCOMPARE(shown(), sorted(kMlRows + kMlResults));
        QCOMPARE(w().RCHIfld().text(), QStringLiteral("10.000"));
        QCOMPARE(w().RDFfld().text(), QStringLiteral("2"));
        QCOMPARE(w().RPfld().text(), QStringLiteral(".0067"));
        QVERIFY(w().NewBtn().isEnabled());

        // A refused request leaves the earlier results and New as they were.
        w().NDFfld().clear();
        press(w().computeBtn());
        QCOMPARE(messages_.size(), 1);
        QCOMPARE(w().RPfld().text(), QStringLiteral(".0067"));
        QCOMPARE(shown(), sorted(kMlRows + kMlResults));
        QVERIFY(w().NewBtn().isEnabled());
    }

    void scaledResultsOfEachProgram_data() {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("results");  // RCHI, RDF, BS, NS, RSBCHI, RP
        QTest::newRow("EQS") << "ERadioButton"
                             << QStringList{"30.000", "5", "1.25000", "1.30000", "16.667", ".0052"};
        QTest::newRow("Mplus") << "MRadioButton" << QStringList{"30.000",  "5",      "1.25000",
                                                                "1.30000", "16.667", ".0052"};
        QTest::newRow("LISREL") << "LRadioButton" << QStringList{"30.000",  "5",      "1.31250",
                                                                 "1.38000", "14.599", ".0122"};
    }

    void scaledResultsOfEachProgram() {
        QFETCH(QString, program);
        QFETCH(QStringList, results);
        select("SBRadioButton");
        select(program);
        const bool lisrel = program == "LRadioButton";
        enterExample(lisrel);
        for (int run = 0; run < 2; ++run) {  // twice: the same texts again
            press(w().computeBtn());
            QCOMPARE((QStringList{w().RCHIfld().text(), w().RDFfld().text(), w().BSfld().text(),
                                  w().NSfld().text(), w().RSBCHIfld().text(), w().RPfld().text()}),
                     results);
        }
        QVERIFY(messages_.isEmpty());
        QCOMPARE(shown(), sorted(kPrograms + kMlRows + kSbRows + kMlResults + kScaleFactors +
                                 kSbResult + (lisrel ? kNtwlsRows : QStringList{})));
        QVERIFY(w().NewBtn().isEnabled());
        QVERIFY(!w().WarnLabel().isVisible());
    }

    void aWarningStaysUntilClearAllOrANewChoice() {
        select("SBRadioButton");
        select("ERadioButton");
        type({{"BCHIfld", "100"},
              {"BDFfld", "50"},
              {"BSBCHIfld", "50"},
              {"NCHIfld", "101"},
              {"NDFfld", "51"},
              {"NSBCHIfld", "101"}});
        press(w().computeBtn());
        QVERIFY(w().WarnLabel().isVisible());
        QCOMPARE(w().RSBCHIfld().text(), QStringLiteral("-.020"));
        QCOMPARE(w().RPfld().text(), QStringLiteral("NaN"));
        QVERIFY(w().NewBtn().isEnabled());

        // A positive difference afterwards does not take the warning away; nor does New.
        w().BSBCHIfld().clear();
        type({{"BSBCHIfld", "80"}});
        press(w().computeBtn());
        QVERIFY(w().RSBCHIfld().text() != QStringLiteral("-.020"));
        QVERIFY(w().WarnLabel().isVisible());
        press(w().NewBtn());
        QVERIFY(w().WarnLabel().isVisible());

        select("MRadioButton");
        QVERIFY(!w().WarnLabel().isVisible());
    }

    // --- Clear All and New

    void clearAllOnAFreshWindowOnlyMovesTheFocus() {
        const QStringList before = shown();
        press(w().ClearBtn());
        QCOMPARE(shown(), before);
        QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        QVERIFY(!selected("MLRadioButton") && !selected("SBRadioButton"));
    }

    void clearAllReturnsToTheStartKeepingFiveTexts() {
        select("SBRadioButton");
        select("LRadioButton");
        enterExample(true);
        press(w().computeBtn());
        const auto before = texts();
        press(w().ClearBtn());

        QCOMPARE(shown(), QStringList{});
        QCOMPARE(focused(), QStringLiteral("MLRadioButton"));
        QVERIFY(!w().NewBtn().isEnabled());
        for (const char* radio :
             {"MLRadioButton", "SBRadioButton", "ERadioButton", "MRadioButton", "LRadioButton"}) {
            QVERIFY2(!selected(radio), radio);
        }
        const QStringList kept = {"BSfld", "NSfld", "RSBCHIfld", "NTWLSBfld", "NTWLSNfld"};
        for (const QString& name : kFields) {
            QCOMPARE(field(name).text(), kept.contains(name) ? before[name] : QString());
        }
    }

    void newCarriesTheNestedModelOver_data() {
        QTest::addColumn<QStringList>("choices");
        QTest::addColumn<QStringList>("moved");  // baseline fields that take the nested text
        QTest::newRow("ML") << QStringList{"MLRadioButton"} << QStringList{"BCHIfld", "BDFfld"};
        QTest::newRow("EQS") << QStringList{"SBRadioButton", "ERadioButton"}
                             << QStringList{"BCHIfld", "BDFfld", "BSBCHIfld"};
        QTest::newRow("LISREL") << QStringList{"SBRadioButton", "LRadioButton"}
                                << QStringList{"BCHIfld", "BDFfld", "BSBCHIfld", "NTWLSBfld"};
    }

    void newCarriesTheNestedModelOver() {
        QFETCH(QStringList, choices);
        QFETCH(QStringList, moved);
        for (const QString& choice : choices)
            select(choice);
        const bool ml = choices.first() == "MLRadioButton";
        if (ml) {
            type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "130"}, {"NDFfld", "55"}});
            // SB texts typed earlier stay where they are under ML.
            w().BSBCHIfld().setText("80");
            w().NSBCHIfld().setText("100");
        } else {
            enterExample(true);
        }
        press(w().computeBtn());
        const auto before = texts();
        const QStringList shownBefore = shown();
        press(w().NewBtn());

        const QHash<QString, QString> nestedOf = {{"BCHIfld", "NCHIfld"},
                                                  {"BDFfld", "NDFfld"},
                                                  {"BSBCHIfld", "NSBCHIfld"},
                                                  {"NTWLSBfld", "NTWLSNfld"}};
        QStringList emptied = {"RCHIfld", "RDFfld", "RPfld"};
        if (!ml)
            emptied << "RSBCHIfld"
                    << "BSfld"
                    << "NSfld";
        for (const QString& baseline : moved)
            emptied << nestedOf[baseline];
        for (const QString& name : kFields) {
            const QString expected = moved.contains(name)     ? before[nestedOf[name]]
                                     : emptied.contains(name) ? QString()
                                                              : before[name];
            QCOMPARE(field(name).text(), expected);
        }
        QStringList hidden = kMlResults;
        if (!ml)
            hidden << kScaleFactors << kSbResult;
        QStringList expectedShown = shownBefore;
        for (const QString& name : hidden)
            expectedShown.removeAll(name);
        QCOMPARE(shown(), expectedShown);
        QVERIFY(!w().NewBtn().isEnabled());
        QCOMPARE(focused(), QStringLiteral("NCHIfld"));

        // Disabled now: a second press does nothing.
        press(w().NewBtn());
        QCOMPARE(field("BCHIfld").text(), before["NCHIfld"]);
    }

    void newWithAnEmptyNestedFieldEmptiesTheBaseline() {
        select("MLRadioButton");
        type({{"BCHIfld", "100"}, {"BDFfld", "50"}, {"NCHIfld", "130"}, {"NDFfld", "55"}});
        press(w().computeBtn());
        w().NCHIfld().clear();
        press(w().NewBtn());
        QVERIFY(w().BCHIfld().text().isEmpty());
        QCOMPARE(w().BDFfld().text(), QStringLiteral("55"));
    }

    // --- entry keys and the title

    void keyFilters_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("beeps");
        auto row = [](const char* name, const char* field, int key, const char* text, bool beeps) {
            QTest::newRow(name) << QString(field) << key << QString(text) << beeps;
        };
        row("digit in chi-square", "BCHIfld", Qt::Key_7, "7", false);
        row("point in chi-square", "NSBCHIfld", Qt::Key_Period, ".", false);
        row("point in df", "BDFfld", Qt::Key_Period, ".", true);
        row("digit in df", "NDFfld", Qt::Key_3, "3", false);
        row("minus", "BCHIfld", Qt::Key_Minus, "-", true);
        row("e", "NTWLSBfld", Qt::Key_E, "e", true);
        row("comma", "NCHIfld", Qt::Key_Comma, ",", true);
        row("letter in df", "BDFfld", Qt::Key_A, "a", true);
        row("Return", "BCHIfld", Qt::Key_Return, "\r", true);
        row("Enter", "BCHIfld", Qt::Key_Enter, "\r", true);
        row("Escape", "BDFfld", Qt::Key_Escape, "", true);
        row("Delete", "BCHIfld", Qt::Key_Delete, "", true);
        row("Home", "NCHIfld", Qt::Key_Home, "", true);
        row("End", "NCHIfld", Qt::Key_End, "", true);
        row("Up", "NDFfld", Qt::Key_Up, "", true);
        row("Down", "NDFfld", Qt::Key_Down, "", true);
        row("Backspace", "BCHIfld", Qt::Key_Backspace, "", false);
        row("Left", "BDFfld", Qt::Key_Left, "", false);
        row("Right", "BDFfld", Qt::Key_Right, "", false);
        row("refused in read-only", "RPfld", Qt::Key_A, "a", true);
        row("digit in read-only", "BSfld", Qt::Key_5, "5", false);
        row("anything in RDFfld", "RDFfld", Qt::Key_A, "a", false);
    }

    void keyFilters() {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(bool, beeps);
        auto& target = testing::field(field);
        target.show();
        target.setFocus();
        const QString before = QStringLiteral("12");
        target.setText(before);
        QTest::sendKeyEvent(QTest::Click, &target, Qt::Key(key), text, Qt::NoModifier);
        QCOMPARE(beeps_, beeps ? 1 : 0);
        if (beeps || target.isReadOnly()) {
            QCOMPARE(target.text(), before);  // the field never saw the key
        }
        if (!beeps && !target.isReadOnly() && !text.isEmpty()) {
            QCOMPARE(target.text(), before + text);
        }
    }

    void tabPassesAndMovesOn() {
        select("MLRadioButton");
        QTest::keyClick(&w().BCHIfld(), Qt::Key_Tab);
        QCOMPARE(beeps_, 0);
        QCOMPARE(focused(), QStringLiteral("BDFfld"));
    }

    void hoveringTheTitleShowsTheCredit() {
        QEvent leave(QEvent::Leave);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(&w().titleCANVAS(), &enter);
        QVERIFY(w().copyLabel().isVisible());
        press(w().ClearBtn());
        QVERIFY(w().copyLabel().isVisible());
        QApplication::sendEvent(&w().titleCANVAS(), &leave);
        QVERIFY(!w().copyLabel().isVisible());
    }
};

NESTRY_TEST_MAIN(CalculatorTest)
#include "CalculatorTest.moc"
