// The baseline the program is measured against: what a bare Qt 6 Widgets program costs to start
// and to hold, with a window of the program's size, a text edit and a few buttons, shown
// maximized like the program's own window.

#include <QApplication>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Baseline"));
    window.resize(1024, 749);
    auto *text = new QTextEdit(&window);
    text->setGeometry(8, 8, 1008, 680);
    const char *labels[] = {"OK", "Cancel", "Exit"};
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(QString::fromLatin1(labels[i]), &window);
        button->setGeometry(272 + 256 * i, 700, 145, 33);
    }
    text->setFocus();
    window.showMaximized();
    return QApplication::exec();
}
