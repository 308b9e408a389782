// Roles, states and actions of the run-time's forms and controls as assistive tools see them.
#include "accessible.h"

#include "controls.h"
#include "form.h"

#include <QAccessibleWidget>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QPointer>

namespace {

constexpr char kLabelledBy[] = "labelledBy";   // the property that names a control's label

// An image in a picture box is a toolbar button with the press action; elsewhere a picture.
class ImageAccessible : public QAccessibleWidget, public QAccessibleImageInterface
{
public:
    explicit ImageAccessible(Image *image)
        : QAccessibleWidget(image, image->inToolbar() ? QAccessible::Button : QAccessible::Graphic) {}
    Image *image() const { return static_cast<Image *>(widget()); }
    bool isButton() const { return role() == QAccessible::Button; }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ImageInterface && !isButton())
            return static_cast<QAccessibleImageInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (isButton()) {
            // Reached through the toolbar's keys, never by the focus of its own.
            auto *box = static_cast<PictureBox *>(image()->parentWidget());
            state.focusable = true;
            state.focused = box->hasFocus() && box->currentImage() == image();
        }
        return state;
    }

    QStringList actionNames() const override
    {
        return isButton() ? QStringList{ pressAction() } : QAccessibleWidget::actionNames();
    }
    void doAction(const QString &action) override
    {
        // Queued, as a button's own press is: the handler may open a modal window, and the
        // tool that asked should have its answer first.
        if (isButton() && action == pressAction())
            QMetaObject::invokeMethod(image(), &Image::press, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    QString imageDescription() const override { return text(QAccessible::Description); }
    QSize imageSize() const override { return image()->pixmap().size(); }
    QPoint imagePosition() const override { return rect().topLeft(); }
};

// The picture box is a toolbar; while it has the focus, its current image is the focused child.
class PictureBoxAccessible : public QAccessibleWidget
{
public:
    explicit PictureBoxAccessible(PictureBox *box) : QAccessibleWidget(box, QAccessible::ToolBar) {}
    PictureBox *box() const { return static_cast<PictureBox *>(widget()); }

    QAccessibleInterface *focusChild() const override
    {
        if (box()->hasFocus() && box()->currentImage())
            return QAccessible::queryAccessibleInterface(box()->currentImage());
        return QAccessibleWidget::focusChild();
    }
};

// Qt's own drop-down reads its current text as its name on Linux, and nothing before a pick.
// Here the name is the control's own, and the picked entry is both its value and the one text of
// its box, all of it selected, as an edit box shows a picked text: a screen reader reads a
// drop-down's text as what it shows, and hears a selected text inserted as a new pick. The
// entries are its child.
class DropDownAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit DropDownAccessible(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}
    QComboBox *box() const { return static_cast<QComboBox *>(widget()); }
    QString shown() const { return box()->currentIndex() < 0 ? QString() : box()->currentText(); }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(box()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == box()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        return { showMenuAction(), pressAction(), setFocusAction() };
    }
    void doAction(const QString &action) override
    {
        if (action == showMenuAction() || action == pressAction())
            QMetaObject::invokeMethod(box(), &QComboBox::showPopup, Qt::QueuedConnection);
        else
            QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

    // The box's text: read only, and selected whole.
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(shown().size()); }
    int selectionCount() const override { return shown().isEmpty() ? 0 : 1; }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = selectionIndex == 0 ? characterCount() : 0;
    }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

// A form with the dialog border is a dialog, and modal while it is shown modally.
class FormAccessible : public QAccessibleWidget
{
public:
    explicit FormAccessible(Form *form)
        : QAccessibleWidget(form, form->border() == Border::FixedDialog ? QAccessible::Dialog
                                                                        : QAccessible::Window) {}
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.modal = widget()->isModal();
        return state;
    }
};

QAccessibleInterface *accessibleFor(const QString &, QObject *object);

// Qt's own list reads no label. This one is Qt's list, with the label that names it, if any.
// Qt's interface is found again by its id on each call: when the application ends with forms
// still there, Qt's cache deletes its interfaces in no set order, and this one must not reach
// into the other once it has gone.
class LabelledAccessible : public QAccessibleInterface
{
public:
    explicit LabelledAccessible(QAccessibleInterface *own)
        : m_object(own->object()), m_ownId(QAccessible::uniqueId(own)) {}
    ~LabelledAccessible() override
    {
        if (own())
            QAccessible::deleteAccessibleInterface(m_ownId);
    }

    bool isValid() const override { return own() && own()->isValid(); }
    QObject *object() const override { return m_object; }
    QWindow *window() const override { return own() ? own()->window() : nullptr; }
    QList<QPair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        if (!own())
            return {};
        auto found = own()->relations(match);
        auto *label = m_object ? m_object->property(kLabelledBy).value<QWidget *>() : nullptr;
        if ((match & QAccessible::Label) && label)
            found.append({ QAccessible::queryAccessibleInterface(label), QAccessible::Label });
        return found;
    }
    QAccessibleInterface *focusChild() const override { return own() ? own()->focusChild() : nullptr; }
    QAccessibleInterface *childAt(int x, int y) const override { return own() ? own()->childAt(x, y) : nullptr; }
    QAccessibleInterface *parent() const override { return own() ? own()->parent() : nullptr; }
    QAccessibleInterface *child(int index) const override { return own() ? own()->child(index) : nullptr; }
    int childCount() const override { return own() ? own()->childCount() : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return own() ? own()->indexOfChild(child) : -1;
    }
    QString text(QAccessible::Text t) const override { return own() ? own()->text(t) : QString(); }
    void setText(QAccessible::Text t, const QString &text) override
    {
        if (own())
            own()->setText(t, text);
    }
    QRect rect() const override { return own() ? own()->rect() : QRect(); }
    QAccessible::Role role() const override { return own() ? own()->role() : QAccessible::List; }
    QAccessible::State state() const override
    {
        if (own())
            return own()->state();
        QAccessible::State gone;
        gone.invalid = true;
        return gone;
    }
    QColor foregroundColor() const override { return own() ? own()->foregroundColor() : QColor(); }
    QColor backgroundColor() const override { return own() ? own()->backgroundColor() : QColor(); }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return own() ? own()->interface_cast(type) : nullptr;
    }

private:
    QAccessibleInterface *own() const { return QAccessible::accessibleInterface(m_ownId); }

    QPointer<QObject> m_object;
    QAccessible::Id m_ownId;
};

// Qt's own interface of `control`, made past this file's factory. The cache keeps it as well;
// the wrapper that takes its place deletes it.
QAccessibleInterface *qtOwnAccessible(QWidget *control)
{
    QAccessible::removeFactory(accessibleFor);
    QAccessibleInterface *own = QAccessible::queryAccessibleInterface(control);
    QAccessible::installFactory(accessibleFor);
    return own;
}

QAccessibleInterface *accessibleFor(const QString &, QObject *object)
{
    if (auto *list = qobject_cast<ListBox *>(object))
        if (QAccessibleInterface *own = qtOwnAccessible(list))
            return new LabelledAccessible(own);
    if (auto *image = qobject_cast<Image *>(object))
        return new ImageAccessible(image);
    if (auto *box = qobject_cast<PictureBox *>(object))
        return new PictureBoxAccessible(box);
    if (auto *box = qobject_cast<DropDown *>(object))
        return new DropDownAccessible(box);
    if (auto *form = qobject_cast<Form *>(object))
        return new FormAccessible(form);
    return nullptr;
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    Q_UNUSED(installed);
}
// Before the first window, so that no form is ever read with Qt's own interface.
Q_COREAPP_STARTUP_FUNCTION(installAccessibility)

void describeControls(QWidget *form, std::span<const AccessibleText> texts)
{
    installAccessibility();
    for (const AccessibleText &t : texts) {
        auto *control = form->findChild<QWidget *>(QLatin1String(t.control));
        Q_ASSERT_X(control, "describeControls", t.control);
        if (t.name)
            control->setAccessibleName(QLatin1String(t.name));
        if (t.description)
            control->setAccessibleDescription(QLatin1String(t.description));
    }
}

void labelControl(QWidget *label, QWidget *control)
{
    // The label's own interface names its buddy; the control's is told here.
    control->setProperty(kLabelledBy, QVariant::fromValue(label));
    if (auto *caption = qobject_cast<QLabel *>(label))
        caption->setBuddy(control);
}
