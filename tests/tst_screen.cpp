// The windows on screens too small for their fixed places, on a real X server: kept on the
// screen, frame included, from the moment each is shown.
#include "about.h"
#include "application.h"
#include "mainform.h"
#include "support.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
// The program's windows, once both are up: the main window and About, on the screen.
struct Shown {
    QString main, about;
};

// In a process of its own on an X server with a window manager: the main window is shown and,
// once it has its frame, About is shown. Prints where About was placed as it was shown, before
// its own frame could be known, and the main window's frame: "about X Y W H", "frame L T R B".
int aboutAfterFramedMain(int argc, char **argv)
{
    Application program(argc, argv, {});
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        Mainform *main = Form::loaded<Mainform>();
        if (!main || main->frameGeometry() == main->geometry())
            return;
        poll.stop();
        const QRect outer = main->frameGeometry(), inner = main->geometry();
        Form::show<About>(Modeless);
        const QRect about = Form::loaded<About>()->geometry();
        std::printf("about %d %d %d %d\nframe %d %d %d %d\n", about.x(), about.y(), about.width(), about.height(),
                    inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
        std::fflush(stdout);
        endProgram();
    });
    poll.start();
    QTimer::singleShot(10000, [] { endProgram(); });
    return program.run<Mainform>();
}
}

class tst_Screen : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();

    void smallScreenShowsTopLeft_data();
    void smallScreenShowsTopLeft();
    void frameKeptOnScreen();
    void shownBeforeItsFrameIsKnown();

private:
    // Starts the program on `x` and waits for both its windows.
    void startProgram(const XServer &x, Shown *shown);
    std::unique_ptr<RunningProgram> m_hintro;
    ChildSetup m_setup;
};

void tst_Screen::cleanup()
{
    m_hintro.reset();
}

void tst_Screen::startProgram(const XServer &x, Shown *shown)
{
    m_hintro = std::make_unique<RunningProgram>(x);
    QVERIFY(m_hintro->start(m_setup.onDisplay(x)));
    shown->main = m_hintro->window(kMainCaption);
    shown->about = m_hintro->window(kAboutCaption);
    QVERIFY2(!shown->main.isEmpty() && !shown->about.isEmpty(), qPrintable(m_hintro->why()));
}

void tst_Screen::smallScreenShowsTopLeft_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::newRow("narrower than both windows") << QSize(200, 400);
    QTest::newRow("lower than both windows")    << QSize(640, 150);
    QTest::newRow("smaller every way")          << QSize(200, 150);
}

// On a screen narrower or lower than a window, with no window manager: the window shows its
// left or top edge, where its menu and its first controls are, and the rest runs off to the
// right or below. Along a side where it fits, it lies wholly on the screen.
void tst_Screen::smallScreenShowsTopLeft()
{
    QFETCH(QSize, screen);
    XServer x;
    const QString failed = x.start(screen);
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    Shown shown;
    startProgram(x, &shown);
    if (QTest::currentTestFailed())
        return;
    for (const QString &window : { shown.main, shown.about }) {
        const QRect at = x.geometryOf(window);
        const QString where = u"%1,%2 %3x%4"_s.arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height());
        if (at.width() > screen.width())
            QVERIFY2(at.x() == 0, qPrintable(where));
        else
            QVERIFY2(at.x() >= 0 && at.right() < screen.width(), qPrintable(where));
        if (at.height() > screen.height())
            QVERIFY2(at.y() == 0, qPrintable(where));
        else
            QVERIFY2(at.y() >= 0 && at.bottom() < screen.height(), qPrintable(where));
    }
}

// A screen 440 pixels high: the main window's place (its client area from y 131, 328 high,
// the menu bar above it) fits, but not with the frame below it. Once the window manager has
// framed the windows, both lie on the screen with their frames.
void tst_Screen::frameKeptOnScreen()
{
    XServer x;
    QString failed = x.start(QSize(400, 440));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    failed = x.startWindowManager();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    Shown shown;
    startProgram(x, &shown);
    if (QTest::currentTestFailed())
        return;
    const QRect screen(0, 0, 400, 440);
    for (const QString &window : { shown.main, shown.about }) {
        QTRY_VERIFY_WITH_TIMEOUT(!x.frameOf(window).isNull(), 5000);
        QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(x.geometryOf(window).marginsAdded(x.frameOf(window))),
                                  qPrintable(u"framed at %1,%2 %3x%4"_s.arg(x.geometryOf(window).marginsAdded(x.frameOf(window)).x())
                                                 .arg(x.geometryOf(window).marginsAdded(x.frameOf(window)).y())
                                                 .arg(x.geometryOf(window).marginsAdded(x.frameOf(window)).width())
                                                 .arg(x.geometryOf(window).marginsAdded(x.frameOf(window)).height())),
                                  3000);
    }
}

// A window shown while another is framed is placed as if it had the same frame: on a screen
// 400 pixels wide, About (its client area from x 77, 381 wide) is placed so that its frame
// fits at once, not moved there once the window manager has framed it.
void tst_Screen::shownBeforeItsFrameIsKnown()
{
    XServer x;
    QString failed = x.start(QSize(400, 470));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    failed = x.startWindowManager();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const XServer::Run run = x.run(QCoreApplication::applicationFilePath(), { u"--scenario"_s, u"about-after-main"_s });
    QCOMPARE(run.status, 0);
    QCOMPARE(run.output.size(), 2);
    const QStringList about = run.output.at(0).split(u' '), frame = run.output.at(1).split(u' ');
    QCOMPARE(about.value(0), u"about"_s);
    QCOMPARE(frame.value(0), u"frame"_s);
    QVERIFY2(frame.value(3).toInt() > 0 || frame.value(1).toInt() > 0, qPrintable(run.output.at(1)));
    const int right = about.value(1).toInt() + about.value(3).toInt() + frame.value(3).toInt();
    QVERIFY2(right <= 400, qPrintable(u"About placed to %1, frame included"_s.arg(right)));
    QVERIFY(about.value(1).toInt() >= frame.value(1).toInt());
}

int main(int argc, char **argv)
{
    constexpr Scenario scenarios[] = { { "about-after-main", aboutAfterFramedMain } };
    if (isScenario(argc, argv))
        return runScenarioOf(scenarios, argc, argv);
    QApplication app(argc, argv);
    tst_Screen test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen.moc"
