// Message box, end of program and the recorder seam of program start.
#include "services.h"

#include "form.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QProxyStyle>

namespace {
bool g_ended = false;
bool g_loopRunning = false;
StartRecorder *g_recorder = nullptr;

// Yes before No on every desktop: some platform themes would put No first.
class YesFirstStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

void finish()
{
    g_ended = true;
    if (g_loopRunning)
        QCoreApplication::exit(0);          // leaves every nested loop too
}
}

int messageBox(const QString &prompt, int buttons, const QString &title)
{
    // No parent: a form unloaded while the box is open must not take the box with it.
    QMessageBox box(QMessageBox::NoIcon, title, prompt, QMessageBox::NoButton, nullptr);
    box.setTextFormat(Qt::PlainText);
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
    if (auto *buttonBox = box.findChild<QDialogButtonBox *>()) {
        auto *style = new YesFirstStyle(QApplication::style()->name());
        style->setParent(buttonBox);
        buttonBox->setStyle(style);
    }
    box.exec();
    if (programEnded())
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

void endProgram()
{
    g_ended = true;
    Form::unloadAll();
    // A message box open meanwhile closes too; its call returns 0.
    for (QWidget *window : QApplication::topLevelWidgets())
        window->hide();
    finish();
}

bool programEnded()
{
    return g_ended;
}

void lastFormUnloaded()
{
    finish();
}

void setEventLoopRunning(bool running)
{
    g_loopRunning = running;
}

void programRestarted()
{
    g_ended = false;
}

StartRecorder::StartRecorder() : m_outer(g_recorder)
{
    g_recorder = this;
}

StartRecorder::~StartRecorder()
{
    g_recorder = m_outer;
}

qint64 startProgram(const QString &commandLine, int windowStyle)
{
    if (g_recorder) {
        g_recorder->m_commandLines.append(commandLine);
        g_recorder->m_windowStyles.append(windowStyle);
        return 0;
    }
    return startOnHost(commandLine, windowStyle);
}
