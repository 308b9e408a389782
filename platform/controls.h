// The standard controls of the forms run-time, each a thin layer over its Qt widget.
#pragma once

#include "fonts.h"
#include "pictures.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <optional>

class QMenu;
class QMenuBar;

class ListBox : public QListWidget
{
    Q_OBJECT
public:
    ListBox(QWidget *parent, const char *name);
    void addEntry(const QString &text);   // takes its sorted place at once, stored as given
    QString selectedText() const;         // "" when none is selected
    // Selects the first entry that is exactly `text`, current and scrolled into view, as a
    // click on it would; nothing where there is none.
    void selectEntry(const QString &text);
signals:
    void click();
    void doubleClick();                   // on an entry or on the empty area
protected:
    // Only the left button selects and double-clicks; the right and middle ones do nothing.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // With no entry selected, the first arrow, Home, End or page key selects one.
    void keyPressEvent(QKeyEvent *event) override;
};

class DropDown : public QComboBox
{
    Q_OBJECT
public:
    DropDown(QWidget *parent, const char *name);
    void addEntry(const QString &text);   // shown in the order added
    QString selectedText() const;         // "" while no entry is selected
signals:
    void click();                         // each time the user picks an entry, also the same one again
protected:
    void keyPressEvent(QKeyEvent *event) override;   // a pick by key is told to assistive tools
};

enum class Align { Left, Center };

class Label : public QLabel
{
    Q_OBJECT
public:
    Label(QWidget *parent, const char *name, const QString &caption, Align align = Align::Left);
    void setCaption(const QString &caption) { setText(caption); }
    // The box keeps its size whatever the font: the caption is drawn in the label's font, or
    // where that would not fit it in the box, in the largest smaller size of it that does.
    QFont shownFont() const;
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    // The size found for a caption, font and box, kept until one of them changes.
    struct Fit {
        QString caption;
        QFont font;
        QSize box;
        int dpi;
        QFont shown;
    };
    mutable std::optional<Fit> m_fit;
};

class Button : public QPushButton
{
    Q_OBJECT
public:
    Button(QWidget *parent, const char *name, const QString &caption);
signals:
    void click();                         // mouse, or Return or space while it has the focus
};

// An image in a picture box is one of its toolbar's buttons; anywhere else it is a plain picture.
// It never takes the focus.
class Image : public QLabel
{
    Q_OBJECT
public:
    Image(QWidget *parent, const char *name, const PictureData &picture);
    void press() { emit click(); }        // a press from the keyboard or an assistive tool is a click
    bool inToolbar() const;
signals:
    void click();                         // the left button; the second press of a double-click is none
protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
private:
    bool m_pressed = false;
};

// A plain container, and a keyboard toolbar over the images in it: one tab stop, reached by Tab
// alone (a click on it does nothing). While it has the focus, one of its images is the current
// one, framed: Left, Right, Home and End move, Space or Return presses it. The focus comes back
// to the image it was last on.
class PictureBox : public QFrame
{
    Q_OBJECT
public:
    PictureBox(QWidget *parent, const char *name);
    QList<Image *> images() const;        // left to right
    Image *currentImage() const;          // nullptr when it holds no image
protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
private:
    void setCurrent(int index);
    void announceCurrent();
    int m_current = 0;
};

// A straight line between two points of its container, in twips.
struct LineEnds { int x1, y1, x2, y2; };

class Line : public QWidget
{
    Q_OBJECT
public:
    Line(QWidget *parent, const char *name, const LineEnds &ends);
protected:
    void paintEvent(QPaintEvent *event) override;
private:
    QPoint m_from, m_to;                  // within the widget, in pixels
};

class Timer : public QTimer
{
    Q_OBJECT
public:
    // Starts counting at once if enabled: a form's timers are made while it loads.
    Timer(QObject *form, const char *name, int intervalMs, bool enabled = true);
    void setEnabled(bool enabled);
    bool isEnabled() const { return isActive(); }
signals:
    void tick();
};

class MenuItem : public QAction
{
    Q_OBJECT
public:
    MenuItem(QObject *parent, const char *name, const QString &caption);
signals:
    void click();
};

// A drop-down menu on the menu bar, and the items in it.
QMenu *addMenu(QMenuBar *bar, const char *name, const QString &caption);
MenuItem *addMenuItem(QMenu *menu, const char *name, const QString &caption);
// A command that sits on the menu bar itself and opens no drop-down.
MenuItem *addMenuCommand(QMenuBar *bar, const char *name, const QString &caption);
