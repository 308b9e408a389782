// layoutpoints: where the layout tables put the windows and their controls, printed as shell
// assignments for the scripts that work the program from outside (tests/e2e):
//   Mainform_client='101 131 230 328'    the client area on the screen: x y width height
//   Mainform_Combo1='96 0 97 20'         a control in its client area
//   Mainform_ListGames_row='0 0 190 15'  the list's first row, in the list
// It loads the forms on the offscreen platform at 96 dpi, in the fonts installed here, so the
// figures are those the program has on an X server of that resolution.
#include "about.h"
#include "mainform.h"
#include "support.h"

#include <QApplication>
#include <QListWidget>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

void print(const QString &name, const QRect &r)
{
    std::printf("%s='%d %d %d %d'\n", qPrintable(name), r.x(), r.y(), r.width(), r.height());
}

template <class F> void printForm(const QString &prefix)
{
    F *form = loadForm<F>();
    const auto *client = qobject_cast<const QWidget *>(findNamed(*form, "client"));
    if (!client)
        qFatal("%s has no client area", qPrintable(prefix));
    print(prefix + u"_client"_s, QRect(client->mapToGlobal(QPoint(0, 0)), client->size()));
    for (const QWidget *control : client->template findChildren<QWidget *>()) {
        if (control->objectName().isEmpty() || control->objectName().startsWith(u"qt_"))
            continue;
        print(prefix + u'_' + control->objectName(), QRect(control->mapTo(client, QPoint(0, 0)), control->size()));
        if (const auto *list = qobject_cast<const QListWidget *>(control); list && list->count() > 0)
            print(prefix + u'_' + control->objectName() + u"_row"_s,
                  QRect(list->viewport()->mapTo(list, list->visualItemRect(list->item(0)).topLeft()),
                        list->visualItemRect(list->item(0)).size()));
    }
    form->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    printForm<Mainform>(u"Mainform"_s);
    printForm<About>(u"About"_s);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
