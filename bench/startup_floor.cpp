// The floor of start-up: what any splash must do with Qt Widgets and nothing more. A bare
// window of the splash's size showing the splash's picture and one line of text.
// Usage: nestry_startup_floor PICTURE

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        return 2;
    }
    QWidget window;
    window.setFixedSize(400, 320);
    auto* picture = new QLabel(&window);
    picture->setPixmap(QPixmap(QString::fromLocal8Bit(argv[1])));
    picture->setGeometry(75, 66, 250, 140);
    auto* line = new QLabel(QStringLiteral("A splash window and its one line of text"), &window);
    line->setGeometry(75, 207, 257, 15);
    window.show();
    return app.exec();
}
