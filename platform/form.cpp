// Forms: load, show modeless and modal, unload, and the end of the program with its last form.
#include "form.h"

#include "controls.h"
#include "services.h"
#include "twips.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <algorithm>

namespace {
QList<Form *> &loadedList()
{
    static QList<Form *> forms;
    return forms;
}
}

Form::Form(const char *name, const QString &caption, const WindowPlacement &place, Border border)
    : m_client(new QWidget(this)), m_place(place)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(caption);
    setAttribute(Qt::WA_QuitOnClose, false);        // the platform ends the program with its last form
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (border == Border::FixedSingle)
        flags |= Qt::WindowMinimizeButtonHint;
    setWindowFlags(flags);
    m_client->setObjectName(QStringLiteral("client"));
    setCentralWidget(m_client);
    if (loadedList().isEmpty())
        programRestarted();
    loadedList().append(this);
}

Form::~Form()
{
    loadedList().removeOne(this);
}

QList<Form *> Form::loadedForms()
{
    return loadedList();
}

void Form::unloadAll()
{
    const QList<Form *> forms = loadedList();    // each unload takes itself off the list
    for (Form *form : forms)
        form->unload();
}

void Form::place(std::span<const Placement> layout)
{
    QList<const Placement *> tabOrder;
    for (const Placement &p : layout) {
        auto *w = findChild<QWidget *>(QLatin1String(p.control));
        Q_ASSERT_X(w, "Form::place", p.control);
        Q_ASSERT(w->parentWidget() == (p.in ? findChild<QWidget *>(QLatin1String(p.in)) : m_client));
        w->setGeometry(twipsToPixels(p.left), twipsToPixels(p.top),
                       twipsToPixels(p.width), twipsToPixels(p.height));
        if (p.tab >= 0 && w->focusPolicy() != Qt::NoFocus)
            tabOrder.append(&p);
    }
    std::ranges::sort(tabOrder, {}, &Placement::tab);
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(findChild<QWidget *>(QLatin1String(tabOrder[i - 1]->control)),
                    findChild<QWidget *>(QLatin1String(tabOrder[i]->control)));
    if (!tabOrder.isEmpty())            // takes effect when the window first becomes active
        findChild<QWidget *>(QLatin1String(tabOrder.first()->control))->setFocus();
}

// The stored place is the client area's; the menu bar, if any, stands above it.
void Form::applyPlacement()
{
    const int width = twipsToPixels(m_place.width);
    const int height = twipsToPixels(m_place.height);
    const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    setFixedSize(width, height + bar);
    setGeometry(twipsToPixels(m_place.left), twipsToPixels(m_place.top) - bar, width, height + bar);
    m_placed = true;
}

void Form::showAs(ShowStyle style)
{
    if (isVisible())                    // showing a visible form changes nothing
        return;
    if (!m_placed)
        applyPlacement();
    if (style == Modal)
        setWindowModality(Qt::ApplicationModal);
    QMainWindow::show();
    raise();
    activateWindow();
    if (style != Modal)
        return;

    QEventLoop loop;
    m_modalLoop = &loop;
    QPointer<Form> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (self)
        self->m_modalLoop = nullptr;
}

void Form::unload()
{
    if (!m_loaded)
        return;
    m_loaded = false;
    for (Timer *timer : findChildren<Timer *>())
        timer->stop();
    hide();
    if (m_modalLoop)
        m_modalLoop->quit();
    loadedList().removeOne(this);
    deleteLater();
    if (loadedList().isEmpty())
        lastFormUnloaded();
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}
