/*
 * Checks the splash window's life: how it is built, and how its timer, a click, a key press or an
 * early close each bring up a single calculator window. Tests begin with startUp, which clears the
 * windows left over and returns a new splash, and then use calculatorShownAlone to judge the
 * handover. All tests share one application object, whose timers are sped up before the first test
 * and stay so.
 */
#include <QTest>

#include "AboutWnd.h"
#include "ControlWnd.h"
#include "Pictures.h"
#include "TestApplication.h"
#include "Windows.h"

using namespace nestry;

namespace {

// The splash as start-up makes it, with no calculator window yet.
AboutWnd& startUp() {
    testing::destroyWindows();
    return windows::AboutWnd();
}

// The count is tested first, so the accessor is reached only when one calculator already exists
// and cannot affect the result.
bool calculatorShownAlone() {
    return testing::countWindows<ControlWnd>() == 1 && windows::ControlWnd().isVisible();
}

// The splash's four seconds run as a fifth of a second here.
constexpr int kSpeedUp = 20;
// With the splash's 4000 ms this is 4000 / 20 = 200 ms, the base for the waits below.
constexpr int kPeriod = AboutWnd::kSplashMilliseconds / kSpeedUp;

}  // namespace

class SplashTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { nestry::testing::app().setTimerSpeedUp(kSpeedUp); }
    // Qt Test runs this after each test function, even one that a failed check left early, so no
    // window or pending timer carries over.
    void cleanup() { testing::destroyWindows(); }

    void splashAsBuilt() {
        AboutWnd& splash = startUp();
        QVERIFY(splash.isVisible());
        QCOMPARE(testing::countWindows<ControlWnd>(), 0);
        QCOMPARE(splash.content()->size(), QSize(400, 320));
        QVERIFY(splash.windowTitle().isEmpty());
        QCOMPARE(splash.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(!(splash.windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
                                          Qt::WindowMaximizeButtonHint)));
        QCOMPARE(splash.minimumSize(), splash.maximumSize());
        QCOMPARE(splash.content()->palette().color(QPalette::Window), QColor(0xFF, 0xFF, 0xEB));
        QVERIFY(!splash.windowMenuBar());

        QCOMPARE(toolkit::windowGeometry(splash.StaticText2()), QRect(75, 207, 257, 15));
        QVERIFY(splash.StaticText2().caption().contains("the Nestry developers"));
        QCOMPARE(splash.StaticText2().palette().color(QPalette::WindowText), QColor(16, 127, 64));
        QCOMPARE(splash.StaticText2().captionFont().pixelSize(), 8);
        QCOMPARE(splash.StaticText2().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(splash.StaticText2().wordWrap());

        QCOMPARE(toolkit::windowGeometry(splash.Canvas1()), QRect(75, 66, 250, 140));
        // Equal cache keys mean the same pixmap data, but two null pixmaps also compare equal,
        // hence the null check that follows.
        QCOMPARE(splash.Canvas1().backdrop().cacheKey(), ChiSquare250().cacheKey());
        QVERIFY(!splash.Canvas1().backdrop().isNull());

        // The period keeps the unscaled time, while the interval is what really runs: 4000 against
        // 200.
        QCOMPARE(splash.Timer1().period(), 4000);
        QCOMPARE(splash.Timer1().interval(), kPeriod);
        QVERIFY(splash.Timer1().isSingleShot());
        QVERIFY(splash.Timer1().isActive());
    }

    void theTimerHandsOverAfterItsPeriod() {
        AboutWnd& splash = startUp();
        // Seven eighths of 200 ms is 175 ms, which leaves 25 ms before the timer is due.
        QTest::qWait(kPeriod * 7 / 8);
        QCOMPARE(testing::countWindows<ControlWnd>(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!splash.isVisible(), 2000);
        QVERIFY(calculatorShownAlone());
        QVERIFY(!splash.isClosed());  // hidden, not closed
    }

    void aClickHandsOverAtOnceAndThePendingTimerAddsNoWindow() {
        AboutWnd& splash = startUp();
        QTest::mouseClick(&splash.Canvas1(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!splash.isVisible());
        QVERIFY(calculatorShownAlone());
        ControlWnd* calculator = &windows::ControlWnd();

        calculator->Hide();  // out of sight: the timer must bring the same window back
        QTRY_VERIFY_WITH_TIMEOUT(calculator->isVisible(), 5000);
        QCOMPARE(&windows::ControlWnd(), calculator);
        QVERIFY(calculatorShownAlone());
        QVERIFY(!splash.isVisible());
    }

    void aKeyHandsOverAndIsNotConsumed() {
        AboutWnd& splash = startUp();
        QVERIFY(!splash.KeyDown(QStringLiteral("a")));
        QVERIFY(calculatorShownAlone());

        // This clears the first splash and its calculator, so the earlier reference must not be
        // used from here on.
        AboutWnd& again = startUp();
        QTest::keyClick(&again, Qt::Key_Space);
        QVERIFY(!again.isVisible());
        QVERIFY(calculatorShownAlone());
        QVERIFY(!again.MouseDown(1, 1));
    }

    void closingTheSplashEarlyStillBringsUpTheCalculator() {
        AboutWnd& splash = startUp();
        splash.close();
        QVERIFY(calculatorShownAlone());
        // Unlike the timer's handover, which only hides the splash, closing removes it, so the
        // reference is not used after the close.
        QCOMPARE(testing::countWindows<AboutWnd>(), 0);
        QVERIFY(!toolkit::Application::instance()->isQuitting());
    }

    void aboutShowsTheSameSplashWhichThenStays() {
        AboutWnd& splash = startUp();
        QTest::mouseClick(&splash.Canvas1(), Qt::LeftButton, {}, QPoint(20, 20));
        // A timer still pending could hide the reopened splash and spoil the checks below.
        QTRY_VERIFY_WITH_TIMEOUT(!splash.Timer1().isActive(), 5000);  // the timer has fired

        windows::ControlWnd().AboutItem().trigger();
        QCOMPARE(&windows::AboutWnd(), &splash);
        QVERIFY(splash.isVisible());
        // Twice the period, 400 ms, gives a restarted timer ample time to show itself by hiding
        // the splash.
        QTest::qWait(2 * kPeriod);
        QVERIFY(splash.isVisible());  // no timer re-armed
        QTest::mouseClick(&splash.Canvas1(), Qt::LeftButton, {}, QPoint(20, 20));
        QVERIFY(!splash.isVisible());
        QVERIFY(calculatorShownAlone());
    }
};

NESTRY_TEST_MAIN(SplashTest)
#include "SplashTest.moc"
