#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "Application.h"
#include "Nestry.h"
#include "TestApplication.h"

using namespace nestry;

namespace {

// A key of the launcher entry that the build made for installation.
QString desktopKey(const QString& key) {
    QFile entry(QStringLiteral(NESTRY_DESKTOP_ENTRY));
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    while (!entry.atEnd()) {
        const QString line = QString::fromUtf8(entry.readLine()).trimmed();
        if (line.startsWith(key + '=')) {
            return line.mid(key.size() + 1);
        }
    }
    return {};
}

}  // namespace

// The program as a desktop sees it: the launcher entry that belongs to its windows, and the
// icon that window managers and task bars show for them.
class DesktopTest : public QObject {
    Q_OBJECT

  private slots:
    void theLauncherEntryBelongsToTheWindows() {
#ifdef Q_OS_WIN
        QSKIP(
            "Windows has no launcher entries: the installer's Start-menu shortcut starts the "
            "program, with the icon of its executable");
#endif
        // Wayland matches the entry by the desktop file name, X11 by the window class, which
        // Qt takes from the application name.
        QCOMPARE(QGuiApplication::desktopFileName(),
                 QFileInfo(QStringLiteral(NESTRY_DESKTOP_ENTRY)).completeBaseName());
        QCOMPARE(desktopKey("StartupWMClass"), QCoreApplication::applicationName());
        QCOMPARE(desktopKey("Icon"), QGuiApplication::desktopFileName());
    }

    void theWindowIconHasEverySizeDrawn() {
        const QIcon icon = QApplication::windowIcon();
        QList<QSize> sizes = icon.availableSizes();
        std::sort(sizes.begin(), sizes.end(),
                  [](QSize a, QSize b) { return a.width() < b.width(); });
        QList<QSize> expected;
        for (int side : {16, 24, 32, 48, 64, 128, 256, 512}) {
            expected << QSize(side, side);
        }
        QCOMPARE(sizes, expected);
        for (QSize size : expected) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), size);
            // The rounded panel: opaque in the middle, clear in the corners.
            QCOMPARE(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 255);
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    void noIconWithoutItsThemeFolder() {
        QTemporaryDir folder;
        nestry::testing::app().setResourceFolder(folder.path());
        QVERIFY(toolkit::iconFromResources(QGuiApplication::desktopFileName()).isNull());
        nestry::testing::app().setResourceFolder(QString());
    }
};

NESTRY_TEST_MAIN(DesktopTest)

#include "DesktopTest.moc"
