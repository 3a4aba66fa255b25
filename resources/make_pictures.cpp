// Draws the program's two pictures, each at 1x and 2x:
//   Title550.png      550 x 58, the calculator's title: the name and a subtitle
//   ChiSquare250.png  250 x 140, the splash: chi-square densities for a few df
// Usage: make_pictures OUTPUT_FOLDER
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

const QColor kInk(0x1d, 0x4d, 0x2b);     // deep green of the name
const QColor kSubtle(0x55, 0x6b, 0x3c);  // subtitle olive
const QColor kFrame(0xd9, 0xd0, 0x9c);   // panel edge, a shade darker than the window

using Draw = std::function<void(QPainter&)>;

bool save(const QString& folder, const QString& name, QSize size, const Draw& draw) {
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        draw(painter);
        painter.end();
        const QString file = scale == 1 ? name + ".png" : name + "@2x.png";
        if (!image.save(QDir(folder).filePath(file))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return false;
        }
    }
    return true;
}

QFont face(const char* family, QFont::StyleHint hint, double pixels, int weight, bool italic) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint, QFont::PreferAntialias);
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

// A small chi-square density as the emblem beside the name.
void drawEmblem(QPainter& p, QRectF box) {
    QPainterPath curve;
    for (int i = 0; i <= 60; ++i) {
        const double x = 0.25 * i;                      // 0 .. 15
        const double y = x * std::exp(-x / 2.0) / 4.0;  // df = 4, peak .18 at x = 2
        const QPointF at(box.left() + box.width() * x / 15.0,
                         box.bottom() - box.height() * y / 0.19);
        i == 0 ? curve.moveTo(at) : curve.lineTo(at);
    }
    QPainterPath area = curve;
    area.lineTo(box.bottomRight());
    area.lineTo(box.bottomLeft());
    area.closeSubpath();
    p.fillPath(area, QColor(0x4f, 0x9a, 0x3c, 80));
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(box.bottomLeft(), box.bottomRight());
}

void drawTitle(QPainter& p) {
    // A soft panel over the upper part; the lower edge stays clear for the credit line.
    const QRectF panel(1.5, 1.5, 547, 41);
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, QColor(0xff, 0xff, 0xf8));
    shade.setColorAt(1, QColor(0xf6, 0xf1, 0xcf));
    p.setPen(QPen(kFrame, 1));
    p.setBrush(shade);
    p.drawRoundedRect(panel, 8, 8);

    drawEmblem(p, QRectF(14, 9, 44, 27));

    p.setPen(kInk);
    const QFont name = face("DejaVu Serif", QFont::Serif, 30, QFont::Bold, false);
    p.setFont(name);
    p.drawText(QPointF(70, 33), QStringLiteral("Nestry"));
    const double nameWidth = QFontMetricsF(name).horizontalAdvance(QStringLiteral("Nestry"));

    p.setPen(QPen(kFrame, 1));
    p.drawLine(QPointF(84 + nameWidth, 11), QPointF(84 + nameWidth, 33));

    p.setPen(kSubtle);
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 13, QFont::Normal, true));
    p.drawText(QPointF(98 + nameWidth, 21), QStringLiteral("Chi-square difference tests"));
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 11, QFont::Normal, false));
    p.drawText(QPointF(98 + nameWidth, 35),
               QStringLiteral("between nested structural equation models"));
}

double density(double x, int df) {
    const double k = df / 2.0;
    return std::exp((k - 1) * std::log(x) - x / 2 - k * std::log(2.0) - std::lgamma(k));
}

void drawDensities(QPainter& p) {
    const QRectF plot(22, 10, 200, 104);  // x 0..14, y 0..0.5
    auto at = [&](double x, double y) {
        return QPointF(plot.left() + plot.width() * x / 14.0,
                       plot.bottom() - plot.height() * y / 0.5);
    };

    p.setPen(QPen(QColor(0xe4, 0xdc, 0xb0), 0.8));
    for (int x = 2; x <= 14; x += 2)
        p.drawLine(at(x, 0), at(x, 0.5));
    for (double y = 0.1; y < 0.51; y += 0.1)
        p.drawLine(at(0, y), at(14, y));

    struct Curve {
        int df;
        QColor color;
        double labelX;
    };
    const Curve curves[] = {
        {1, QColor(0x1d, 0x4d, 0x2b), 0.55}, {2, QColor(0x3a, 0x7d, 0x2c), 1.2},
        {3, QColor(0x6a, 0x9a, 0x1f), 2.0},  {5, QColor(0xb0, 0x8a, 0x12), 3.6},
        {8, QColor(0xc0, 0x5a, 0x1a), 6.6},
    };
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 8, QFont::Normal, false));
    for (const Curve& c : curves) {
        QPainterPath path;
        bool first = true;
        for (double x = 0.02; x <= 14.0; x += 0.02) {
            const QPointF point = at(x, std::min(density(x, c.df), 0.6));
            first ? path.moveTo(point) : path.lineTo(point);
            first = false;
        }
        p.save();
        p.setClipRect(plot.adjusted(0, -1, 0, 0));
        p.setPen(QPen(c.color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        const QPointF label = at(c.labelX, density(c.labelX, c.df)) + QPointF(4, -4);
        p.setPen(c.color);
        p.drawText(label, QStringLiteral("df=%1").arg(c.df));
    }

    p.setPen(QPen(kInk, 1.2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 8, QFont::Normal, false));
    for (int x = 0; x <= 14; x += 2) {
        const QPointF tick = at(x, 0);
        p.drawLine(tick, tick + QPointF(0, 3));
        const QString text = QString::number(x);
        const double w = QFontMetricsF(p.font()).horizontalAdvance(text);
        p.drawText(tick + QPointF(-w / 2, 13), text);
    }
    p.setFont(face("DejaVu Serif", QFont::Serif, 12, QFont::Normal, true));
    p.drawText(QPointF(4, 22), QStringLiteral("f"));
    p.drawText(QPointF(229, 118), QStringLiteral("\u03c7\u00b2"));
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pictures OUTPUT_FOLDER\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    const bool ok = save(folder, QStringLiteral("Title550"), QSize(550, 58), drawTitle) &&
                    save(folder, QStringLiteral("ChiSquare250"), QSize(250, 140), drawDensities);
    return ok ? 0 : 1;
}
