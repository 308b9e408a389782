// The benchmark's floor: plain Qt Widgets showing what hintro shows at start, and nothing else.
// A main window with a menu bar, a drop-down, a label, a 22-entry list and a button, and in front
// of it a small window with two labels and a button, each placed and sized like hintro's.
//
//   floor            the default font throughout
//   floor --fonts    the drop-down, the label and the list in the fonts hintro shows there
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>
#include <cstring>

namespace {
QFont namedFont(double points, bool bold)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool fonts = argc > 1 && std::strcmp(argv[1], "--fonts") == 0;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor v1.1"));

    auto *bar = new QMenuBar(&window);
    QMenu *select = bar->addMenu(QStringLiteral("&Select"));
    for (const char *item : { "Sega &Genesis", "Sega &CD", "Sega &32X", "&Sega Saturn", "&DOS", "&Windows" })
        select->addAction(QString::fromLatin1(item));
    bar->addAction(QStringLiteral("&About..."));
    bar->addAction(QStringLiteral("E&xit..."));
    const int barHeight = bar->sizeHint().height();
    bar->setGeometry(0, 0, 230, barHeight);

    auto *dropDown = new QComboBox(&window);
    dropDown->addItems({ "Sega Genesis", "Sega CD", "Sega 32X", "DOS" });
    dropDown->setCurrentIndex(-1);
    dropDown->setGeometry(96, barHeight, 97, 20);
    auto *label = new QLabel(QStringLiteral("Sega Genesis"), &window);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(24, barHeight + 40, 177, 33);
    auto *list = new QListWidget(&window);
    list->setSortingEnabled(true);
    for (int i = 1; i <= 22; ++i)
        list->addItem(QStringLiteral("Title number %1").arg(i));
    list->setGeometry(16, barHeight + 80, 193, 210);
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(16, barHeight + 296, 193, 25);
    if (fonts) {
        dropDown->setFont(namedFont(8.25, false));
        label->setFont(namedFont(18, true));
        list->setFont(namedFont(9.75, false));
    }

    window.setFixedSize(230, 328 + barHeight);
    window.move(101, 131 - barHeight);
    window.show();

    QWidget front;
    front.setWindowTitle(QStringLiteral("About Floor v1.1"));
    auto *credit = new QLabel(QStringLiteral("Programmed by a plain Qt Widgets program"), &front);
    credit->setGeometry(56, 32, 281, 17);
    auto *date = new QLabel(QStringLiteral("Distributed on 7/6/95"), &front);
    date->setAlignment(Qt::AlignHCenter);
    date->setGeometry(72, 64, 241, 17);
    auto *ok = new QPushButton(QStringLiteral("OK"), &front);
    ok->setGeometry(152, 88, 81, 33);
    front.setFixedSize(381, 132);
    front.move(77, 96);
    front.show();
    front.raise();
    front.activateWindow();
    return app.exec();
}
