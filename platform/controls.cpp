// The standard controls: where the run-time's behaviour differs from Qt's default, it is taken over here.
#include "controls.h"

#include "internal/hintstyle.h"
#include "pictures.h"
#include "internal/lifetime.h"
#include "listorder.h"
#include "twips.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {
void nameControl(QObject *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
}
}

// ---- list box ----

ListBox::ListBox(QWidget *parent, const char *name) : QListWidget(parent)
{
    nameControl(this, name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, &ListBox::click);
}

void ListBox::addEntry(const QString &text)
{
    // After any equal entries, so equal texts keep the order they were added in.
    int row = 0, end = count();
    while (row < end) {
        const int mid = (row + end) / 2;
        if (listOrderBefore(text, item(mid)->text()))
            end = mid;
        else
            row = mid + 1;
    }
    insertItem(row, text);
}

QString ListBox::selectedText() const
{
    // From the selection, never the current item: focus or a click on the empty area
    // can leave a current item that is not selected.
    const QList<QListWidgetItem *> selected = selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text();
}

void ListBox::selectEntry(const QString &text)
{
    for (int row = 0; row < count(); ++row)
        if (item(row)->text() == text) {
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            scrollToItem(item(row));
            return;
        }
}

void ListBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    // A click on the empty area below the entries keeps the selection as it was.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseReleaseEvent(QMouseEvent *event)
{
    // The view would select on the release of a press it never saw.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

void ListBox::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging with only the right or middle button held moves no selection.
    if (event->buttons() != Qt::NoButton && !(event->buttons() & Qt::LeftButton)) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
    emit doubleClick();
}

void ListBox::keyPressEvent(QKeyEvent *event)
{
    // With no entry selected, the current row is only where the view starts: Qt would move on
    // from it, so that Down skipped the first entry and Home or Up selected nothing. The first key
    // selects from the top instead; once an entry is selected, the keys move as ever.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && count() > 0 && selectedItems().isEmpty()) {
        int row = -1;
        switch (event->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
        case Qt::Key_Home:
        case Qt::Key_PageUp:   row = 0; break;
        case Qt::Key_End:      row = count() - 1; break;
        case Qt::Key_PageDown:                         // a page on from the first entry
            setCurrentRow(0, QItemSelectionModel::NoUpdate);
            row = moveCursor(QAbstractItemView::MovePageDown, event->modifiers()).row();
            break;
        default: break;
        }
        if (row >= 0) {
            const bool stays = row == currentRow();
            setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
            if (stays) {
                // Qt tells assistive tools of the entry only when the current row moves.
                QAccessibleEvent focus(this, QAccessible::Focus);
                focus.setChild(row);
                QAccessible::updateAccessibility(&focus);
            }
            event->accept();
            return;
        }
    }
    QListWidget::keyPressEvent(event);
}

// ---- drop-down list ----

DropDown::DropDown(QWidget *parent, const char *name) : QComboBox(parent)
{
    nameControl(this, name);
    // A drop-down list opens its list below its box. Some styles would lay a popup over the
    // box instead, shifted so that the picked entry covers it, up over the menu bar.
    FixedHintsStyle::apply(this, { { QStyle::SH_ComboBox_Popup, false } });
    setEditable(false);                          // pick-only
    setInsertPolicy(QComboBox::NoInsert);
    // activated comes with every pick by mouse, keys or wheel, also of the same entry
    // again, and never with a change made by the program.
    connect(this, &QComboBox::activated, this, &DropDown::click);
}

void DropDown::keyPressEvent(QKeyEvent *event)
{
    const int was = currentIndex();
    QComboBox::keyPressEvent(event);
    // An arrow, page or letter key in the closed drop-down picks without moving the focus, and
    // Qt tells assistive tools nothing of it. The box's text, selected whole, is told as
    // inserted: a screen reader says a selected text that comes in. A pick from the open list
    // is read with the drop-down when the focus comes back from the list.
    if (currentIndex() != was && currentIndex() >= 0 && !view()->isVisible()) {
        QAccessibleTextInsertEvent picked(this, 0, currentText());
        QAccessible::updateAccessibility(&picked);
    }
}

void DropDown::addEntry(const QString &text)
{
    const bool noneSelected = currentIndex() < 0;
    addItem(text);
    if (noneSelected)                            // Qt would select the first entry added
        setCurrentIndex(-1);
}

QString DropDown::selectedText() const
{
    return currentIndex() < 0 ? QString() : currentText();
}

// ---- label, button, image, picture box ----

Label::Label(QWidget *parent, const char *name, const QString &caption, Align align)
    : QLabel(parent)
{
    nameControl(this, name);
    setTextFormat(Qt::PlainText);                // captions are shown exactly as given
    setAlignment((align == Align::Center ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    setFocusPolicy(Qt::NoFocus);
    setText(caption);
}

namespace {
bool fitsIn(const QSize &box, const QFont &font, const QString &text)
{
    const QFontMetricsF metrics(font);
    return std::ceil(metrics.horizontalAdvance(text)) <= box.width()
        && std::ceil(metrics.height()) <= box.height();
}
}

QFont Label::shownFont() const
{
    // Worked out once, not at every paint: each size tried lays the caption out anew.
    const QSize box = contentsRect().size();
    const int dpi = logicalDpiY();
    if (!m_fit || m_fit->caption != text() || m_fit->font != font() || m_fit->box != box || m_fit->dpi != dpi) {
        const QFont shown = largestFittingFont(font(), [&](const QFont &f) { return fitsIn(box, f, text()); });
        m_fit = Fit{ text(), font(), box, dpi, shown };
    }
    return m_fit->shown;
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(shownFont());
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), text(), foregroundRole());
}

Button::Button(QWidget *parent, const char *name, const QString &caption)
    : QPushButton(caption, parent)
{
    nameControl(this, name);
    // Return on the focused button clicks it. Outside a dialog nothing makes it a
    // default button, so Return pressed elsewhere never reaches it.
    setAutoDefault(true);
    setDefault(false);
    connect(this, &QPushButton::clicked, this, &Button::click);
}

Image::Image(QWidget *parent, const char *name, const PictureData &picture) : QLabel(parent)
{
    nameControl(this, name);
    setAccessibleName(QLatin1String(name));
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPixmap(::picture(picture));
}

bool Image::inToolbar() const
{
    return qobject_cast<PictureBox *>(parentWidget()) != nullptr;
}

void Image::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void Image::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton
                       && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit this->click();
}

// Qt's default would take the second press of a double-click for a press, and make it a second click.
void Image::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = false;
    event->accept();
}

void Image::paintEvent(QPaintEvent *)
{
    // Drawn as a screen of this one's pixel ratio shows it sharp, on the ground it was drawn for.
    QPainter painter(this);
    if (const QColor ground = pictureGround(palette()); ground != palette().color(QPalette::Window))
        painter.fillRect(rect(), ground);
    painter.drawPixmap(contentsRect().topLeft(), sharpPicture(pixmap(), devicePixelRatioF()));
    auto *box = qobject_cast<PictureBox *>(parentWidget());
    if (!box || !box->hasFocus() || box->currentImage() != this)
        return;
    // Two pixels in the selection colour, on the picture's own edge: the style's focus rectangle
    // is too faint to find on a 32-pixel picture.
    painter.setPen(QPen(palette().highlight().color(), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

PictureBox::PictureBox(QWidget *parent, const char *name) : QFrame(parent)
{
    nameControl(this, name);
    setAccessibleName(QLatin1String(name));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::TabFocus);                // a click on the strip itself does nothing
}

QList<Image *> PictureBox::images() const
{
    QList<Image *> found = findChildren<Image *>(Qt::FindDirectChildrenOnly);
    std::ranges::stable_sort(found, {}, [](const Image *image) { return image->x(); });
    return found;
}

Image *PictureBox::currentImage() const
{
    const QList<Image *> all = images();
    return all.isEmpty() ? nullptr : all.at(std::clamp(m_current, 0, int(all.size()) - 1));
}

void PictureBox::setCurrent(int index)
{
    const QList<Image *> all = images();
    if (all.isEmpty())
        return;
    Image *was = currentImage();
    m_current = std::clamp(index, 0, int(all.size()) - 1);
    if (was == currentImage())
        return;
    was->update();
    currentImage()->update();
    announceCurrent();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    // Under a dark theme the strip keeps the light ground its pictures were drawn for.
    if (const QColor ground = pictureGround(palette()); ground != palette().color(QPalette::Window))
        QPainter(this).fillRect(rect(), ground);
    QFrame::paintEvent(event);
}

void PictureBox::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:  setCurrent(m_current - 1); break;
    case Qt::Key_Right: setCurrent(m_current + 1); break;
    case Qt::Key_Home:  setCurrent(0); break;
    case Qt::Key_End:   setCurrent(int(images().size()) - 1); break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key presses once, as on a button. The handler may end the program or open
        // a modal window; this box outlives both, since unloading deletes it later.
        if (Image *image = currentImage(); image && !event->isAutoRepeat())
            image->press();
        break;
    default:
        QFrame::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PictureBox::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (Image *image = currentImage()) {
        image->update();
        // Qt tells assistive tools of the strip's own focus only after this handler: the picture's
        // focus is told after it, or the strip's would hide it.
        QMetaObject::invokeMethod(this, &PictureBox::announceCurrent, Qt::QueuedConnection);
    }
}

void PictureBox::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    if (Image *image = currentImage())
        image->update();
}

void PictureBox::announceCurrent()
{
    // Assistive tools hear that the keys now act on this picture.
    if (hasFocus() && currentImage()) {
        QAccessibleEvent event(currentImage(), QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- line ----

Line::Line(QWidget *parent, const char *name, const LineEnds &ends) : QWidget(parent)
{
    nameControl(this, name);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    const QPoint a(twipsToPixels(ends.x1), twipsToPixels(ends.y1));
    const QPoint b(twipsToPixels(ends.x2), twipsToPixels(ends.y2));
    const QRect box = QRect(a, b).normalized();
    setGeometry(box.left(), box.top(), box.width(), box.height());
    m_from = a - box.topLeft();
    m_to = b - box.topLeft();
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(palette().windowText().color(), 0));   // one pixel wide
    painter.drawLine(m_from, m_to);
}

// ---- timer ----

Timer::Timer(QObject *form, const char *name, int intervalMs, bool enabled) : QTimer(form)
{
    nameControl(this, name);
    setTimerType(Qt::PreciseTimer);              // a coarse timer may fire up to 5% early
    setInterval(intervalMs);
    connect(this, &QTimer::timeout, this, [this] {
        if (!lifetime::ended())                     // a tick already due when the program ends is dropped
            emit tick();
    });
    if (enabled)
        start();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled && !isActive())
        start();
    else if (!enabled)
        stop();
}

// ---- menus ----

MenuItem::MenuItem(QObject *parent, const char *name, const QString &caption)
    : QAction(caption, parent)
{
    nameControl(this, name);
    connect(this, &QAction::triggered, this, &MenuItem::click);
}

QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    nameControl(menu, name);
    nameControl(menu->menuAction(), name);
    return menu;
}

MenuItem *addMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    auto *item = new MenuItem(menu, name, caption);
    menu->addAction(item);
    return item;
}

MenuItem *addMenuCommand(QMenuBar *bar, const char *name, const QString &caption)
{
    auto *item = new MenuItem(bar, name, caption);
    bar->addAction(item);
    return item;
}
