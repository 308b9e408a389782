// Forms: windows with a load event, modeless and modal show, unload; the program ends with its last form.
#pragma once

#include "layout.h"

#include <QMainWindow>
#include <QPointer>
#include <span>

class QEventLoop;

enum ShowStyle { Modeless = 0, Modal = 1 };

enum class Border {
    FixedSingle,                        // not resizable; title bar with system menu, minimise and close
    FixedDialog,                        // a dialog of the window it is shown over: not resizable, no
                                        // minimise or maximise button, in front of that window
};

class Form : public QMainWindow
{
    Q_OBJECT
public:
    ~Form() override;

    // Closes and destroys the window; a later show loads it afresh. The program ends with its last form.
    void unload();
    bool isLoaded() const { return m_loaded; }
    bool isShownModal() const { return m_modalLoop != nullptr; }
    Border border() const { return m_border; }

    // Loads the form of type F if it is not loaded, then shows it.
    template <class F> static void show(ShowStyle style);
    template <class F> static F *loaded();          // nullptr when F is not loaded

    // Every form that is loaded now, in load order.
    static QList<Form *> loadedForms();
    // The window a dialog shown now belongs to: the last loaded of the shown forms with a single
    // border, other than `except`; nullptr when none is shown.
    static Form *owner(const QWidget *except = nullptr);
    // Unloads every loaded form, as a close request on each would; the program ends with the last.
    static void unloadAll();

protected:
    Form(const char *name, const QString &caption, const WindowPlacement &place, Border border);

    virtual void load() {}                          // the load event: once per load, before the first show

    QWidget *client() const { return m_client; }    // the client area, below the menu bar
    void place(std::span<const Placement> layout);  // positions, sizes and tab order of the controls

    void closeEvent(QCloseEvent *event) override;   // a close request unloads, with no question
    void hideEvent(QHideEvent *event) override;     // a modal show returns once its form is hidden
    void changeEvent(QEvent *event) override;       // no maximised form, no minimised dialog
    void resizeEvent(QResizeEvent *event) override; // a fixed border keeps its size
    void moveEvent(QMoveEvent *event) override;     // where it stands while neither maximised nor minimised

private:
    template <class F> static QPointer<F> &slot();
    static void beginLoad();
    static void endLoad(bool shownNext);
    void showAs(ShowStyle style);
    void returnToPlace();

    Border m_border;
    QWidget *m_client;
    WindowPlacement m_place;
    QRect m_normalGeometry;
    bool m_correcting = false;
    bool m_putBack = false;                         // a refused state is on its way out
    bool m_loaded = true;
    bool m_placed = false;
    QEventLoop *m_modalLoop = nullptr;
};

template <class F> QPointer<F> &Form::slot()
{
    static QPointer<F> form;
    return form;
}

template <class F> F *Form::loaded()
{
    F *form = slot<F>();
    return form && form->isLoaded() ? form : nullptr;
}

template <class F> void Form::show(ShowStyle style)
{
    F *form = loaded<F>();
    if (!form) {
        form = new F;
        slot<F>() = form;
        beginLoad();
        static_cast<Form *>(form)->load();
        endLoad(form->isLoaded());
        if (!form->isLoaded())                      // its load event unloaded it again
            return;
    }
    static_cast<Form *>(form)->showAs(style);
}
