// What a nested compositor shows, read from the X server it runs in (run with
// QT_QPA_PLATFORM=xcb on that server's display).
//   screen_probe grab FILE.png              the whole screen, as a picture
//   screen_probe colour FILE.png RRGGBB      how many pixels have the colour, and their bounds:
//                                            "count x y width height"
//   screen_probe covered BEFORE AFTER RRGGBB the pixels of that colour in BEFORE that AFTER
//                                            shows otherwise, and their bounds, as above
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <cstdio>
#include <functional>

namespace {

void report(const QImage& image, const std::function<bool(int x, int y)>& counts) {
    long count = 0;
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (counts(x, y)) {
                ++count;
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    std::printf("%ld %d %d %d %d\n", count, bounds.x(), bounds.y(), bounds.width(),
                bounds.height());
}

}  // namespace

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.size() == 3 && args[1] == "grab") {
        QGuiApplication app(argc, argv);
        return QGuiApplication::primaryScreen()->grabWindow(0).save(args[2]) ? 0 : 1;
    }
    if (args.size() == 4 && args[1] == "colour") {
        const QImage image = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        const QRgb colour = 0xff000000u | args[3].toUInt(nullptr, 16);
        report(image, [&](int x, int y) { return image.pixel(x, y) == colour; });
        return image.isNull() ? 1 : 0;
    }
    if (args.size() == 5 && args[1] == "covered") {
        const QImage before = QImage(args[2]).convertToFormat(QImage::Format_RGB32);
        const QImage after = QImage(args[3]).convertToFormat(QImage::Format_RGB32);
        const QRgb colour = 0xff000000u | args[4].toUInt(nullptr, 16);
        report(before, [&](int x, int y) {
            return before.pixel(x, y) == colour && after.pixel(x, y) != colour;
        });
        return before.isNull() || after.size() != before.size() ? 1 : 0;
    }
    std::fprintf(stderr, "usage: screen_probe grab|colour|covered ...\n");
    return 2;
}
