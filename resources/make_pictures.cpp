// Draws the program's two pictures, each at 1x and 2x:
//   Title550.png      550 x 58, the calculator's title: the name and a subtitle
//   ChiSquare250.png  250 x 140, the splash: chi-square densities for a few df
// and its icon, the title's emblem on a panel, as an hicolor icon theme folder:
//   hicolor/scalable/apps/ID.svg and hicolor/NxN/apps/ID.png for each size N
// Usage: make_pictures OUTPUT_FOLDER
//        make_pictures --icons OUTPUT_FOLDER ID SIZE...
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The pictures and the icon share these colours: a change to the ink or to the panel's colours
// shows in the title as well as in the icon.
const QColor kInk(0x1d, 0x4d, 0x2b);     // deep green of the name
const QColor kSubtle(0x55, 0x6b, 0x3c);  // subtitle olive
const QColor kFrame(0xd9, 0xd0, 0x9c);   // panel edge, a shade darker than the window
const QColor kPanelTop(0xff, 0xff, 0xf8);
const QColor kPanelBottom(0xf6, 0xf1, 0xcf);
// The fourth number is the alpha, 80 of 255, so the panel shows through the shading. svgColor
// writes it as an opacity of 0.314.
const QColor kCurveFill(0x4f, 0x9a, 0x3c, 80);
const QColor kDf8(0xc0, 0x5a, 0x1a);  // the splash's curve for 8 df

// One filled or stroked outline. The emblem is kept as outlines so that the icon can be
// written both as pixels and as SVG from the same drawing.
struct Shape {
    QPainterPath path;
    // By default a shape is neither filled nor stroked. The braced lists in emblem and iconShapes
    // rely on the order path, fill, pen.
    QBrush fill = Qt::NoBrush;
    QPen pen = Qt::NoPen;
};

// Later shapes cover earlier ones, so the order of the list matters. Pen and brush are both set
// for every shape, so nothing carries over from the one before.
void paint(QPainter& p, const std::vector<Shape>& shapes) {
    for (const Shape& shape : shapes) {
        p.setPen(shape.pen);
        p.setBrush(shape.fill);
        p.drawPath(shape.path);
    }
}

using Draw = std::function<void(QPainter&)>;

bool save(const QString& folder, const QString& name, QSize size, const Draw& draw) {
    // The same drawing runs twice in the same coordinates, and only the painter's scale differs:
    // 550 x 58 becomes an image of 1100 x 116 at 2x. If the second file fails, the first is
    // already on disk.
    for (int scale : {1, 2}) {
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be cleared before anything is drawn
        // over it.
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

// Sizes are in pixels, so the layout does not depend on the screen's resolution; a fraction is cut
// off. Where the family is not installed, the style hint guides the choice of another, whose
// letters may be wider or narrower.
QFont face(const char* family, QFont::StyleHint hint, double pixels, int weight, bool italic) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(hint, QFont::PreferAntialias);
    font.setPixelSize(static_cast<int>(pixels));
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

// Works in logarithms and takes the exponential last, so that no power or gamma value grows large
// on the way. For x = 2 and df = 4, k is 2 and the sum is .693 - 1 - 1.386 - 0 = -1.693, which
// gives .184. x must be above 0, as the logarithm of 0 is not finite.
double density(double x, int df) {
    const double k = df / 2.0;
    return std::exp((k - 1) * std::log(x) - x / 2 - k * std::log(2.0) - std::lgamma(k));
}

// A chi-square density for x from 0 to 15 in the box; .19 reaches the top.
QPainterPath densityCurve(QRectF box, int df) {
    QPainterPath curve;
    for (int i = 0; i <= 60; ++i) {
        const double x = 0.25 * i;
        // density cannot take x = 0. The value 0 put in its place is the true limit for df above
        // 2, which covers the 4 and 8 used here; for df of 1 or 2 it would be wrong.
        const double y = x == 0 ? 0 : density(x, df);
        // Pixel rows count downwards, so the height is taken from the bottom. The peak for 4 df,
        // .184, reaches .184 / .19, or about 97%, of the box.
        const QPointF at(box.left() + box.width() * x / 15.0,
                         box.bottom() - box.height() * y / 0.19);
        i == 0 ? curve.moveTo(at) : curve.lineTo(at);
    }
    return curve;
}

// The emblem: the density for 4 df (peak .18 at x = 2), shaded underneath, on its axis.
std::vector<Shape> emblem(QRectF box, double curveWidth, double axisWidth) {
    const QPainterPath curve = densityCurve(box, 4);
    QPainterPath area = curve;
    // The curve ends a little above the axis at x = 15, so the outline first drops to the corner
    // and then runs back along the bottom.
    area.lineTo(box.bottomRight());
    area.lineTo(box.bottomLeft());
    area.closeSubpath();
    QPainterPath axis(box.bottomLeft());
    axis.lineTo(box.bottomRight());
    // Painting order: shading, curve, axis. iconShapes takes the last entry to be the axis, so it
    // has to stay last.
    return {
        {area, kCurveFill, Qt::NoPen},
        {curve, Qt::NoBrush, QPen(kInk, curveWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)},
        {axis, Qt::NoBrush, QPen(kInk, axisWidth)}};
}

// The emblem beside the name.
void drawEmblem(QPainter& p, QRectF box) {
    paint(p, emblem(box, 1.6, 1.2));
}

void drawTitle(QPainter& p) {
    // A soft panel over the upper part; the lower edge stays clear for the credit line.
    const QRectF panel(1.5, 1.5, 547, 41);
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, kPanelTop);
    shade.setColorAt(1, kPanelBottom);
    p.setPen(QPen(kFrame, 1));
    p.setBrush(shade);
    // The panel's edges lie on half pixels so that the pen, 1 wide, covers whole pixels at 1x:
    // centred on 1.5, it fills from 1 to 2.
    p.drawRoundedRect(panel, 8, 8);

    drawEmblem(p, QRectF(14, 9, 44, 27));

    p.setPen(kInk);
    const QFont name = face("DejaVu Serif", QFont::Serif, 30, QFont::Bold, false);
    p.setFont(name);
    p.drawText(QPointF(70, 33), QStringLiteral("Nestry"));
    // The name's width depends on the font found, so what follows is placed from the measured
    // width. The name starts at 70; the divider stands 14 past its end and the subtitle 14 past
    // the divider.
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

void drawDensities(QPainter& p) {
    const QRectF plot(22, 10, 200, 104);  // x 0..14, y 0..0.5
    auto at = [&](double x, double y) {
        // Maps a point of the plot to the picture: x = 7, y = 0.25 becomes 22 + 100 = 122 across
        // and 114 - 52 = 62 down.
        return QPointF(plot.left() + plot.width() * x / 14.0,
                       plot.bottom() - plot.height() * y / 0.5);
    };

    p.setPen(QPen(QColor(0xe4, 0xdc, 0xb0), 0.8));
    for (int x = 2; x <= 14; x += 2)
        p.drawLine(at(x, 0), at(x, 0.5));
    // The limit lies between the last line wanted, .5, and the next step, .6, so rounding in the
    // repeated additions neither drops a line nor adds one.
    for (double y = 0.1; y < 0.51; y += 0.1)
        p.drawLine(at(0, y), at(14, y));

    struct Curve {
        int df;
        QColor color;
        // The x at which the label hangs on its own curve; density gives the height there.
        double labelX;
    };
    const Curve curves[] = {
        {1, QColor(0x1d, 0x4d, 0x2b), 0.55},
        {2, QColor(0x3a, 0x7d, 0x2c), 1.2},
        {3, QColor(0x6a, 0x9a, 0x1f), 2.0},
        {5, QColor(0xb0, 0x8a, 0x12), 3.6},
        {8, kDf8, 6.6},
    };
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 8, QFont::Normal, false));
    for (const Curve& c : curves) {
        QPainterPath path;
        bool first = true;
        // Starts just above 0, where density is finite. The curve for 1 df rises without bound
        // towards 0.
        for (double x = 0.02; x <= 14.0; x += 0.02) {
            // At x = 0.02 the density for 1 df is about 2.8. Capping it at 0.6 keeps the point
            // near the plot yet above its top at 0.5, so the clip below still cuts the line off
            // there.
            const QPointF point = at(x, std::min(density(x, c.df), 0.6));
            first ? path.moveTo(point) : path.lineTo(point);
            first = false;
        }
        p.save();
        // The clip reaches one unit above the plot, and restore removes it before the label is
        // drawn, so labels are not cut at the plot's edge.
        p.setClipRect(plot.adjusted(0, -1, 0, 0));
        p.setPen(QPen(c.color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        p.restore();
        const QPointF label = at(c.labelX, density(c.labelX, c.df)) + QPointF(4, -4);
        p.setPen(c.color);
        p.drawText(label, QStringLiteral("df=%1").arg(c.df));
    }

    // The axes are drawn after the curves and so lie over the curves' ends.
    p.setPen(QPen(kInk, 1.2));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());
    p.setFont(face("DejaVu Sans", QFont::SansSerif, 8, QFont::Normal, false));
    for (int x = 0; x <= 14; x += 2) {
        const QPointF tick = at(x, 0);
        p.drawLine(tick, tick + QPointF(0, 3));
        const QString text = QString::number(x);
        // Measured so that each number can be shifted left by half its width and stand centred
        // under its tick.
        const double w = QFontMetricsF(p.font()).horizontalAdvance(text);
        p.drawText(tick + QPointF(-w / 2, 13), text);
    }
    p.setFont(face("DejaVu Serif", QFont::Serif, 12, QFont::Normal, true));
    p.drawText(QPointF(4, 22), QStringLiteral("f"));
    p.drawText(QPointF(229, 118), QStringLiteral("\u03c7\u00b2"));
}

// A line of this width at about v, moved so that its edges fall on pixel edges.
double crisp(double v, double width) {
    // Rounds the line's near edge and goes back to its middle: v = 3.75 with width 1 gives
    // round(3.25) + 0.5 = 3.5, so the line covers 3 to 4.
    return std::round(v - width / 2) + width / 2;
}

// The icon at px pixels: the emblem on the title's panel. Widths have a floor of about one
// pixel and straight edges sit on the pixel grid, so that the small sizes stay sharp; the
// splash's curve for 8 df joins in where there is room for it.
std::vector<Shape> iconShapes(int px) {
    // The layout is drawn up for 128 pixels and scaled by this factor, so at 48 pixels one unit is
    // .375.
    const double unit = px / 128.0;
    // Whole widths only, and never 0: at 48 pixels 2 * .375 = .75 rounds to 1, and at 16 pixels .5
    // or less would still be held at 1.
    const double frame = std::max(1.0, std::round(2 * unit));
    const double edge = crisp(10 * unit, frame);
    const QRectF panel(edge, edge, px - 2 * edge, px - 2 * edge);
    QLinearGradient shade(panel.topLeft(), panel.bottomLeft());
    shade.setColorAt(0, kPanelTop);
    shade.setColorAt(1, kPanelBottom);
    QPainterPath outline;
    outline.addRoundedRect(panel, 22 * unit, 22 * unit);

    const double axis = std::max(1.0, std::round(3 * unit));
    // The bottom is the middle of the axis line, so it goes through crisp with the axis width,
    // while the other sides are simply rounded. At 48 pixels the plot runs from (9, 11) to (40,
    // 35.5), and the axis fills the row from 35 to 36.
    const QRectF plot(QPointF(std::round(24 * unit), std::round(28 * unit)),
                      QPointF(std::round(106 * unit), crisp(94 * unit, axis)));
    std::vector<Shape> shapes = {{outline, shade, QPen(kFrame, frame)}};
    const std::vector<Shape> curve = emblem(plot, std::max(1.3, 4 * unit), axis);
    // Everything but the axis, which is kept back until the second curve is in.
    shapes.insert(shapes.end(), curve.begin(), curve.end() - 1);
    if (px >= 48) {
        shapes.push_back(
            {densityCurve(plot, 8), Qt::NoBrush,
             QPen(kDf8, std::max(1.0, 3 * unit), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)});
    }
    shapes.push_back(curve.back());  // the axis over the curves' ends
    return shapes;
}

QString number(double v) {
    // Three decimals are always printed, so there is always a point at which the removal of zeros
    // stops: "35.500" becomes "35.5" and "100.000" becomes "100", not "1".
    QString text = QString::number(v, 'f', 3);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text;
}

QString point(QPointF at) {
    return number(at.x()) + ',' + number(at.y());
}

QString svgPath(const QPainterPath& path) {
    QStringList steps;
    // Qt stores a cubic curve as one CurveTo element followed by two data elements. Writing C
    // before the first alone gives the three points that SVG expects after it.
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
            case QPainterPath::MoveToElement:
                steps << 'M' + point(e);
                break;
            case QPainterPath::LineToElement:
                steps << 'L' + point(e);
                break;
            case QPainterPath::CurveToElement:
                steps << 'C' + point(e);
                break;
            case QPainterPath::CurveToDataElement:
                steps << point(e);
                break;
        }
    }
    return steps.join(' ');
}

QString svgColor(const QColor& color, const char* property) {
    // name() gives the colour as #rrggbb without its alpha, so a translucent colour needs a second
    // attribute for the opacity.
    QString text = QStringLiteral(" %1=\"%2\"").arg(property, color.name());
    if (color.alpha() != 255) {
        text += QStringLiteral(" %1-opacity=\"%2\"").arg(property, number(color.alphaF()));
    }
    return text;
}

// Writes the list that iconShapes also gives the painter, so both forms of the icon stay alike.
// Gradients are gathered apart from the paths, because a path can only refer to one by its id.
QString svgIcon(int px) {
    QString defs;
    QString body;
    for (const Shape& shape : iconShapes(px)) {
        QString element = "  <path d=\"" + svgPath(shape.path) + '"';
        if (shape.fill.style() == Qt::LinearGradientPattern) {
            const auto* gradient = static_cast<const QLinearGradient*>(shape.fill.gradient());
            // The number of gradients written so far serves as the next number, giving shade0,
            // then shade1, without a counter of its own.
            const QString id = QStringLiteral("shade%1").arg(defs.count("<linearGradient"));
            // The gradient's end points are absolute positions in the drawing, hence
            // userSpaceOnUse; SVG would otherwise read them relative to the shape's box.
            defs += QStringLiteral(
                        "    <linearGradient id=\"%1\" gradientUnits=\"userSpaceOnUse\" "
                        "x1=\"%2\" y1=\"%3\" x2=\"%4\" y2=\"%5\">\n")
                        .arg(id, number(gradient->start().x()), number(gradient->start().y()),
                             number(gradient->finalStop().x()), number(gradient->finalStop().y()));
            for (const QGradientStop& stop : gradient->stops()) {
                defs += "      <stop offset=\"" + number(stop.first) + '"' +
                        svgColor(stop.second, "stop-color") + "/>\n";
            }
            defs += "    </linearGradient>\n";
            element += " fill=\"url(#" + id + ")\"";
        } else if (shape.fill.style() == Qt::SolidPattern) {
            element += svgColor(shape.fill.color(), "fill");
        } else {
            element += " fill=\"none\"";
        }
        if (shape.pen.style() != Qt::NoPen) {
            element += svgColor(shape.pen.color(), "stroke") + " stroke-width=\"" +
                       number(shape.pen.widthF()) + '"';
            // The shapes pair round caps with round joins, so the cap alone decides both. The
            // other branch spells out QPen's defaults, which differ from those of SVG.
            if (shape.pen.capStyle() == Qt::RoundCap) {
                element += " stroke-linecap=\"round\" stroke-linejoin=\"round\"";
            } else {
                element += " stroke-linecap=\"square\" stroke-linejoin=\"bevel\"";
            }
        }
        body += element + "/>\n";
    }
    const QString size = QString::number(px);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           size + "\" height=\"" + size + "\" viewBox=\"0 0 " + size + ' ' + size +
           "\">\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

// Writes a PNG for each size, then one SVG. The first failure ends the run and leaves the files
// already written in place.
bool writeIcons(const QString& folder, const QString& id, const QStringList& sizes) {
    const QDir hicolor(QDir(folder).filePath("hicolor"));
    for (const QString& size : sizes) {
        // A text that is not a number gives 0, which the px <= 0 test below turns into a failure
        // before any folder is made.
        const int px = size.toInt();
        const QString apps = hicolor.filePath(size + 'x' + size + "/apps");
        QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        paint(painter, iconShapes(px));
        painter.end();
        // The order of the tests matters: the folder must exist before save, which does not create
        // it.
        if (px <= 0 || !QDir().mkpath(apps) || !image.save(apps + '/' + id + ".png")) {
            std::fprintf(stderr, "cannot write the %s pixel icon\n", qPrintable(size));
            return false;
        }
    }
    const QString apps = hicolor.filePath("scalable/apps");
    QFile svg(apps + '/' + id + ".svg");
    if (!QDir().mkpath(apps) || !svg.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot write the scalable icon\n");
        return false;
    }
    return svg.write(svgIcon(128).toUtf8()) > 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must be set before the application object is made, since that is when Qt picks its platform.
    // With offscreen, no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Needs at least a folder, an ID and one size after the option.
    if (args.size() > 3 && args[0] == "--icons") {
        return writeIcons(args[1], args[2], args.mid(3)) ? 0 : 1;
    }
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: make_pictures OUTPUT_FOLDER\n"
                     "       make_pictures --icons OUTPUT_FOLDER ID SIZE...\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // The splash is not tried when the title fails. The exit status is 0 for success, 1 for a file
    // that could not be written and 2 for wrong usage.
    const bool ok = save(folder, QStringLiteral("Title550"), QSize(550, 58), drawTitle) &&
                    save(folder, QStringLiteral("ChiSquare250"), QSize(250, 140), drawDensities);
    return ok ? 0 : 1;
}
