// Places of forms and controls: layout tables in twips, tab order, menu-bar fitting, the screen's edges.
#include "internal/placement.h"

#include "fonts.h"
#include "twips.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWindow>
#include <algorithm>
#include <ranges>

namespace {
constexpr int kFrameLookMs = 50;
constexpr int kFrameLooks = 40;
// A window's property: how many more looks for its frame, -1 once the frame has been found.
constexpr char kFrameLooksLeft[] = "frameLooksLeft";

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

// Some window managers minimise a dialog's owner along with it, as a dialog is never minimised
// alone. When the dialog goes away (the About window unloading itself after its time, say), its
// owner is not brought back by anyone: with no panel to bring it back from, the program would be
// gone from the screen. So the owner comes back as it was when the dialog was shown.
class OwnerReturn : public QObject
{
public:
    // The one of `dialog`, made on first asking.
    static OwnerReturn *of(QWidget *dialog)
    {
        if (QObject *made = dialog->property(kOwnerReturn).value<QObject *>())
            return static_cast<OwnerReturn *>(made);
        auto *made = new OwnerReturn(dialog);
        dialog->setProperty(kOwnerReturn, QVariant::fromValue<QObject *>(made));
        return made;
    }
    void setOwner(QWidget *owner) { m_owner = owner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->spontaneous() || !m_owner)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::Show)
            m_ownerWasMinimised = m_owner->isMinimized();
        else if (event->type() == QEvent::Hide && m_owner->isMinimized() && !m_ownerWasMinimised)
            m_owner->setWindowState(m_owner->windowState() & ~Qt::WindowMinimized);
        return QObject::eventFilter(watched, event);
    }

private:
    explicit OwnerReturn(QWidget *dialog) : QObject(dialog) { dialog->installEventFilter(this); }

    static constexpr char kOwnerReturn[] = "ownerReturn";     // the dialog's property that holds it
    QPointer<QWidget> m_owner;
    bool m_ownerWasMinimised = false;
};

void lookForFrame(QPointer<QWidget> window)
{
    if (!window)
        return;
    const int looksLeft = window->property(kFrameLooksLeft).toInt();
    if (looksLeft <= 0 || !window->isVisible())
        return;
    const QMargins frame = frameOf(window);
    if (frame.isNull()) {
        window->setProperty(kFrameLooksLeft, looksLeft - 1);
        QTimer::singleShot(kFrameLookMs, window, [window] { lookForFrame(window); });
        return;
    }
    window->setProperty(kFrameLooksLeft, -1);
    keepOnScreen(window, frame);
}
}

void placeControls(QWidget *form, QWidget *client, std::span<const Placement> layout)
{
    QList<const Placement *> tabOrder;
    for (const Placement &p : layout) {
        auto *w = form->findChild<QWidget *>(QLatin1String(p.control));
        Q_ASSERT_X(w, "placeControls", p.control);
        Q_ASSERT(w->parentWidget() == (p.in ? form->findChild<QWidget *>(QLatin1String(p.in)) : client));
        w->setGeometry(twipsToPixels(p.left), twipsToPixels(p.top),
                       twipsToPixels(p.width), twipsToPixels(p.height));
        if (p.tab >= 0 && w->focusPolicy() != Qt::NoFocus)
            tabOrder.append(&p);
    }
    std::ranges::sort(tabOrder, {}, &Placement::tab);
    const auto control = [form](const Placement *p) { return form->findChild<QWidget *>(QLatin1String(p->control)); };
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(control(tabOrder[i - 1]), control(tabOrder[i]));
    if (!tabOrder.isEmpty())            // takes effect when the window first becomes active
        control(tabOrder.first())->setFocus();
}

// The stored place is the client area's; the menu bar, if any, stands above it.
void placeWindow(QMainWindow *window, const WindowPlacement &place)
{
    const int width = twipsToPixels(place.width);
    const int height = twipsToPixels(place.height);
    if (auto *menu = qobject_cast<QMenuBar *>(window->menuWidget()))
        fitMenuBar(menu, width);
    const int bar = window->menuWidget() ? window->menuWidget()->sizeHint().height() : 0;
    window->setFixedSize(width, height + bar);
    window->setGeometry(twipsToPixels(place.left), twipsToPixels(place.top) - bar, width, height + bar);
    keepOnScreen(window, likelyFrame());
}

void watchForFrame(QWidget *window)
{
    if (window->property(kFrameLooksLeft).toInt() < 0)
        return;
    window->setProperty(kFrameLooksLeft, kFrameLooks);
    lookForFrame(window);
}

void belongTo(QWidget *window, QWidget *owner)
{
    const Qt::WindowType kind = owner ? Qt::Dialog : Qt::Window;
    if (window->windowType() != kind)
        window->setWindowFlags((window->windowFlags() & ~Qt::WindowType_Mask) | kind);
    window->winId();                                // its window exists now, to be given its owner
    window->windowHandle()->setTransientParent(owner ? owner->windowHandle() : nullptr);
    OwnerReturn::of(window)->setOwner(owner);
}

void centreOver(QWidget *window, const QWidget *owner)
{
    const QMargins frame = likelyFrame();
    const QRect outer = window->geometry().marginsAdded(frame);
    QRect over = outer;
    over.moveCenter(owner->frameGeometry().center());
    window->move(window->pos() + over.topLeft() - outer.topLeft());
    keepOnScreen(window, frame);
}

// The fixed place holds wherever the whole window, frame included, lies within the screen's
// available area. Elsewhere the window moves just enough to lie within it.
void keepOnScreen(QWidget *window, const QMargins &frame)
{
    const QScreen *screen = QGuiApplication::screenAt(window->geometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect outer = window->geometry().marginsAdded(frame);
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
        window->setGeometry(window->geometry().translated(shift));
}
