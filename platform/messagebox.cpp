// The message box: Yes and No or OK, no icon, wide enough for its title.
#include "messagebox.h"

#include "form.h"
#include "internal/hintstyle.h"
#include "internal/lifetime.h"
#include "internal/placement.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

namespace {
// The window manager draws the title in a font of its own, which the toolkit cannot ask for.
// The box is made wide enough for its title in the bold desktop font, at no less than the
// 11 points of the common desktops, beside four title-bar buttons of the same height.
constexpr double kTitleBarPoints = 11;
constexpr int kTitleBarButtons = 4;         // window menu, minimise, maximise, close

int titleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(std::max(QFontInfo(font).pointSizeF(), kTitleBarPoints));
    const QFontMetrics metrics(font);
    const int button = metrics.height() + 8;
    return metrics.horizontalAdvance(title) + kTitleBarButtons * button;
}

// On Wayland without server-side decorations Qt draws the title bar itself: the title in a
// 14-pixel font, placed as if it were in the application font and centred across the bar, and
// cut off before the three buttons at the right (77 pixels) and after the icon at the left.
constexpr int kQtTitleBarPixels = 14;
constexpr int kQtTitleBarButtons = 77;
constexpr int kQtTitleBarFrame = 6;         // its left and right border together

int qtTitleBarWidth(const QString &title)
{
    QFont font = QApplication::font();
    const int placedAs = QFontMetrics(font).horizontalAdvance(title);
    font.setPixelSize(kQtTitleBarPixels);
    const int drawn = QFontMetrics(font).horizontalAdvance(title);
    return 2 * drawn - placedAs + 2 * kQtTitleBarButtons - kQtTitleBarFrame;
}

void widenForTitle(QMessageBox &box)
{
    auto *grid = qobject_cast<QGridLayout *>(box.layout());
    if (!grid)
        return;
    const QMargins margins = grid->contentsMargins();
    int outer = titleBarWidth(box.windowTitle());
    if (QGuiApplication::platformName() == QLatin1String("wayland"))
        outer = std::max(outer, qtTitleBarWidth(box.windowTitle()));
    const int width = outer - margins.left() - margins.right();
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// A box is a dialog of the window it is asked over, the active form or else the main one: it
// stands in front of that window and opens centred over it. That window is its transient owner,
// not its parent: a form unloaded while the box is open must not take the box with it. With no
// form shown, the box is a window of its own in the middle of the screen.
class OwnedBox : public QMessageBox
{
public:
    OwnedBox(const QString &title, const QString &prompt, Form *owner)
        : QMessageBox(QMessageBox::NoIcon, title, prompt, QMessageBox::NoButton, nullptr), m_owner(owner)
    {
        belongTo(this, owner);
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QMessageBox::showEvent(event);              // sizes the box and centres it on the screen
        if (m_owner && m_owner->isVisible())
            centreOver(this, m_owner);
    }

private:
    QPointer<Form> m_owner;
};

Form *ownerOfBox()
{
    if (auto *active = qobject_cast<Form *>(QApplication::activeWindow()); active && active->isLoaded())
        return active;
    return Form::owner();
}

}

int messageBox(const QString &prompt, int buttons, const QString &title)
{
    OwnedBox box(title, prompt, ownerOfBox());
    box.setTextFormat(Qt::PlainText);
    // Yes before No on every desktop, where some platform themes would put No first, and
    // plain captions, where some styles give each button an icon. Set before the buttons are
    // made, which is when their icons are chosen.
    if (auto *buttonBox = box.findChild<QDialogButtonBox *>())
        FixedHintsStyle::apply(buttonBox, { { QStyle::SH_DialogButtonLayout, QDialogButtonBox::WinLayout },
                                            { QStyle::SH_DialogButtonBox_ButtonsHaveIcons, false } });
    QPushButton *yes = nullptr, *no = nullptr, *ok = nullptr;
    if (buttons == kYesNo) {
        yes = box.addButton(QMessageBox::Yes);
        no = box.addButton(QMessageBox::No);
        box.setDefaultButton(yes);
        box.setEscapeButton(no);
    } else {
        ok = box.addButton(QMessageBox::Ok);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
    }
    widenForTitle(box);
    box.exec();
    if (lifetime::ended())
        return 0;
    const QAbstractButton *answer = box.clickedButton();
    if (answer && answer == yes)
        return kAnswerYes;
    if (answer && answer == no)
        return kAnswerNo;
    if (answer && answer == ok)
        return kAnswerOk;
    return 0;
}
