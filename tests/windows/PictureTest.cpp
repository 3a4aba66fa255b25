#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "AboutWnd.h"
#include "Pictures.h"
#include "TestApplication.h"
#include "Windows.h"

using namespace nestry;

// Each picture has one slot for the whole run, so each case uses its own picture.
class PictureTest : public QObject {
    Q_OBJECT

  private slots:
    void aMissingPictureIsAskedForAgain() {
        QTemporaryDir folder;
        nestry::testing::app().setResourceFolder(folder.path());
        QVERIFY(ChiSquare250().isNull());

        // The splash still builds and works, without a backdrop.
        AboutWnd& splash = windows::AboutWnd();
        QVERIFY(splash.Canvas1().backdrop().isNull());
        QVERIFY(splash.isVisible());
        testing::destroyWindows();

        QVERIFY(QFile::copy(QStringLiteral(NESTRY_RESOURCE_DIR "/ChiSquare250.png"),
                            folder.filePath("ChiSquare250.png")));
        QCOMPARE(ChiSquare250().size(), QSize(250, 140));
    }

    void aLoadedPictureIsReadOnce() {
        QTemporaryDir folder;
        nestry::testing::app().setResourceFolder(folder.path());
        QVERIFY(QFile::copy(QStringLiteral(NESTRY_RESOURCE_DIR "/Title550.png"),
                            folder.filePath("Title550.png")));
        const QPixmap first = Title550();
        QCOMPARE(first.size(), QSize(550, 58));

        QVERIFY(QFile::remove(folder.filePath("Title550.png")));
        QCOMPARE(Title550().cacheKey(), first.cacheKey());  // served from the slot
    }
};

NESTRY_TEST_MAIN(PictureTest)
#include "PictureTest.moc"
