// Forms: load, show modeless and modal, unload, and the end of the program with its last form.
#include "form.h"

#include "controls.h"
#include "internal/lifetime.h"
#include "internal/placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPointer>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QTimer>
#include <QWindow>
#include <ranges>
#include <utility>

namespace {
QList<Form *> &loadedList()
{
    static QList<Form *> forms;
    return forms;
}

// A form shown modeless from another form's load event is not made active at once: the form
// being loaded is shown in front of it right after its load and made active then. Made active
// in between, the form behind would take the focus and draw itself once more for nothing.
// Should the form being loaded unload itself instead, the last form held back is made active.
int g_loadsUnderway = 0;
QPointer<Form> g_activationHeldBack;
}

Form::Form(const char *name, const QString &caption, const WindowPlacement &place, Border border)
    : m_border(border), m_client(new QWidget(this)), m_place(place)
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
    lifetime::formLoaded(loadedList().isEmpty());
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

Form *Form::owner(const QWidget *except)
{
    for (Form *form : std::views::reverse(loadedList()))
        if (form != except && form->isVisible() && form->border() == Border::FixedSingle)
            return form;
    return nullptr;
}

void Form::unloadAll()
{
    const QList<Form *> forms = loadedList();    // each unload takes itself off the list
    for (Form *form : forms)
        form->unload();
}

void Form::place(std::span<const Placement> layout)
{
    placeControls(this, m_client, layout);
}

void Form::beginLoad()
{
    ++g_loadsUnderway;
}

void Form::endLoad(bool shownNext)
{
    if (--g_loadsUnderway > 0)
        return;
    const QPointer<Form> held = std::exchange(g_activationHeldBack, nullptr);
    if (!shownNext && held && held->isVisible())
        held->activateWindow();
}

void Form::showAs(ShowStyle style)
{
    if (isVisible())                    // showing a visible form changes nothing
        return;
    if (m_border == Border::FixedDialog)             // before its place: a new kind of window takes
        belongTo(this, owner(this));                // its place afresh
    if (!m_placed) {
        placeWindow(this, m_place);
        m_placed = true;
        m_normalGeometry = geometry();
    }
    setWindowModality(style == Modal ? Qt::ApplicationModal : Qt::NonModal);
    QMainWindow::show();
    raise();
    if (style == Modal || g_loadsUnderway == 0)
        activateWindow();
    else
        g_activationHeldBack = this;
    watchForFrame(this);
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
    const bool wasActive = isActiveWindow();
    hide();
    if (m_modalLoop)
        m_modalLoop->quit();
    loadedList().removeOne(this);
    deleteLater();
    if (loadedList().isEmpty()) {
        lifetime::end();                            // the program ends with its last form
        return;
    }
    // The form that had the keyboard goes: the last loaded of those still shown takes it, as a
    // window manager would see to; with none, the keys would reach no window.
    if (wasActive)
        for (Form *form : std::views::reverse(loadedList()))
            if (form->isVisible()) {
                form->activateWindow();
                break;
            }
}

void Form::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // Hidden by the program, not minimised by the user.
    if (m_modalLoop && !event->spontaneous())
        m_modalLoop->quit();
}

// The controls stand at fixed places in a window of fixed size, so no form is maximised or made
// full screen, and a dialog is never minimised by itself: some window managers offer that all
// the same, or grant a program's request for it. A dialog whose owner was minimised goes with it.
// A window put back from such a state, or from a size it was given, returns to the place the
// program gave it, also where the user had moved it since.
void Form::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_loaded)
        return;
    Qt::WindowStates refused = Qt::WindowMaximized | Qt::WindowFullScreen;
    const QWindow *ownerWindow = windowHandle() ? windowHandle()->transientParent() : nullptr;
    if (m_border == Border::FixedDialog && !(ownerWindow && ownerWindow->windowStates() & Qt::WindowMinimized))
        refused |= Qt::WindowMinimized;
    if (windowState() & refused) {
        m_putBack = true;
        QTimer::singleShot(0, this, [this, refused] { setWindowState(windowState() & ~refused); });
    } else if (m_putBack && windowState() == Qt::WindowNoState) {
        // Some window managers put it back where the first of several steps had taken it.
        m_putBack = false;
        QTimer::singleShot(0, this, [this] { returnToPlace(); });
    }
}

// Some window managers grant a request to resize a window although its size hints fix it; the
// window takes its own size back.
void Form::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    if (!m_placed || minimumSize() != maximumSize() || event->size() == minimumSize())
        return;
    QTimer::singleShot(0, this, [this] {
        if (size() != minimumSize() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            returnToPlace();
    });
}

// Back to the size and place the program gave it: where the window stood at its own size, since
// while a window manager is on its way through several steps, the place the toolkit last heard
// of need not be one.
void Form::returnToPlace()
{
    if (!m_normalGeometry.isValid()) {
        resize(minimumSize());
        return;
    }
    if (geometry() == m_normalGeometry)
        return;
    m_correcting = true;                            // a place on the way back is no place of its own
    setGeometry(m_normalGeometry);
    m_correcting = false;
}

void Form::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    // The program's own moves: a window manager on its way through a refused state reports
    // places that are none.
    if (m_placed && !event->spontaneous() && !m_correcting && windowState() == Qt::WindowNoState
        && size() == minimumSize())
        m_normalGeometry = geometry();
}

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}
