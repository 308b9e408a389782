// The standard controls: where the run-time's behaviour differs from Qt's default, it is taken over here.
#include "controls.h"

#include "pictures.h"
#include "services.h"
#include "twips.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
void nameControl(QObject *control, const char *name)
{
    control->setObjectName(QLatin1String(name));
}
}

// ---- list box ----

namespace {
// Letters after every other character, and without regard to case.
int orderKey(QChar c)
{
    if (c.isLetter())
        return 0x10000 + c.toLower().unicode();
    return c.unicode();
}
}

bool listOrderBefore(const QString &a, const QString &b)
{
    return std::ranges::lexicographical_compare(a, b, {}, orderKey, orderKey);
}

ListBox::ListBox(QWidget *parent, const char *name) : QListWidget(parent)
{
    nameControl(this, name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setUniformItemSizes(true);
    connect(this, &QListWidget::itemClicked, this, &ListBox::click);
}

void ListBox::clear()
{
    QListWidget::clear();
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

void ListBox::mousePressEvent(QMouseEvent *event)
{
    // A click on the empty area below the entries keeps the selection as it was.
    if (!indexAt(event->position().toPoint()).isValid()) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit doubleClick();
}

// ---- drop-down list ----

DropDown::DropDown(QWidget *parent, const char *name) : QComboBox(parent)
{
    nameControl(this, name);
    setEditable(false);                          // pick-only
    setInsertPolicy(QComboBox::NoInsert);
    // activated comes with every pick by mouse, keys or wheel, also of the same entry
    // again, and never with a change made by the program.
    connect(this, &QComboBox::activated, this, &DropDown::click);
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

Image::Image(QWidget *parent, const char *name, const QString &picture) : QLabel(parent)
{
    nameControl(this, name);
    setAccessibleName(QLatin1String(name));
    setFocusPolicy(Qt::NoFocus);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setPixmap(::picture(picture));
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

PictureBox::PictureBox(QWidget *parent, const char *name) : QFrame(parent)
{
    nameControl(this, name);
    setAccessibleName(QLatin1String(name));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::NoFocus);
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
        if (!programEnded())                     // a tick already due when the program ends is dropped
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
