// The benchmark's floor: a plain Qt Widgets window with a menu bar, a drop-down, a label, a
// 22-entry list and a button, placed and sized like the main window, and nothing else.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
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

    window.setFixedSize(230, 328 + barHeight);
    window.move(101, 131 - barHeight);
    window.show();
    return app.exec();
}
