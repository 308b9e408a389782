// Forms: load, show modeless and modal, unload, and the end of the program with its last form.
#include "form.h"

#include "controls.h"
#include "fonts.h"
#include "services.h"
#include "twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <algorithm>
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

constexpr int kFrameLookMs = 50;
constexpr int kFrameLooks = 40;

// The frame's width at each side, where the window manager has framed the window.
QMargins frameOf(const QWidget *window)
{
    const QRect frame = window->frameGeometry(), inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// True while the menu bar folds entries away behind its extension button, as it does when
// they do not fit on one line. The button is the toolkit's own child of that name.
bool foldsEntries(QMenuBar *bar)
{
    const QList<QAction *> entries = bar->actions();
    if (entries.isEmpty())
        return false;
    bar->actionGeometry(entries.first());           // lays the entries out for the bar's width
    const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_menubar_ext_button"));
    return more && !more->isHidden();
}

// The menu bar is as wide as the client area. Where the desktop's font would not fit its
// entries on one line in that width, it takes the largest smaller size of that font in which
// they fit, as a label does with its caption; its drop-down menus keep the desktop's font.
void fitMenuBar(QMenuBar *bar, int width)
{
    // Each size tried is set on the bar, so the one found, the last tried, is the bar's.
    largestFittingFont(bar->font(), [&](const QFont &font) {
        if (font != bar->font())
            bar->setFont(font);
        bar->resize(width, bar->sizeHint().height());
        return !foldsEntries(bar);
    });
}

// Until a window is framed, its frame is taken to be as wide as that of a window already shown.
QMargins likelyFrame()
{
    for (const QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && !frameOf(window).isNull())
            return frameOf(window);
    return {};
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
    if (auto *menu = qobject_cast<QMenuBar *>(menuWidget()))
        fitMenuBar(menu, width);
    const int bar = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    setFixedSize(width, height + bar);
    setGeometry(twipsToPixels(m_place.left), twipsToPixels(m_place.top) - bar, width, height + bar);
    keepOnScreen(likelyFrame());
    m_placed = true;
    m_frameUnknown = true;
}

// The fixed place holds wherever the whole window, frame included, lies within the screen's
// available area. Elsewhere the window moves just enough to lie within it; a window larger
// than the area keeps its top left corner in it, where the title bar can be reached.
void Form::keepOnScreen(const QMargins &frame)
{
    const QScreen *screen = QGuiApplication::screenAt(geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = geometry().marginsAdded(frame);
    QPoint shift;
    if (outer.right() > area.right())
        shift.rx() = area.right() - outer.right();
    if (outer.left() + shift.x() < area.left())
        shift.rx() = area.left() - outer.left();
    if (outer.bottom() > area.bottom())
        shift.ry() = area.bottom() - outer.bottom();
    if (outer.top() + shift.y() < area.top())
        shift.ry() = area.top() - outer.top();
    if (!shift.isNull())
        setGeometry(geometry().translated(shift));
}

// Once the window manager has framed the window, the frame itself must fit too. The frame
// comes a moment after the window is shown, with no event of its own, so it is looked for
// a few times over the first seconds.
void Form::watchForFrame(int triesLeft)
{
    if (!m_frameUnknown || !isVisible())
        return;
    const QMargins frame = frameOf(this);
    if (frame.isNull()) {
        if (triesLeft > 0)
            QTimer::singleShot(kFrameLookMs, this, [this, triesLeft] { watchForFrame(triesLeft - 1); });
        return;
    }
    m_frameUnknown = false;
    keepOnScreen(frame);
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
    if (!m_placed)
        applyPlacement();
    setWindowModality(style == Modal ? Qt::ApplicationModal : Qt::NonModal);
    QMainWindow::show();
    raise();
    if (style == Modal || g_loadsUnderway == 0)
        activateWindow();
    else
        g_activationHeldBack = this;
    watchForFrame(kFrameLooks);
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
        lastFormUnloaded();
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

void Form::closeEvent(QCloseEvent *event)
{
    event->accept();
    unload();
}
