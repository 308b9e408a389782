// The About window: the start-up display, its three seconds, OK, and its modal showing from the main window.
#include "about.h"
#include "application.h"
#include "mainform.h"
#include "outside.h"
#include "startprogram.h"
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
constexpr int kShownMs = 3000;
constexpr int kSlackMs = 600;          // how late a tick may come on a busy machine

// Records which top-level windows are shown, in order, and what the main window held then.
class ShowOrder : public QObject
{
public:
    ShowOrder() { qApp->installEventFilter(this); }
    ~ShowOrder() override { qApp->removeEventFilter(this); }
    QStringList shown;
    int titlesWhenAboutShown = -1;
    bool aboutTimerRunningAtMainLoad = false;
protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *w = qobject_cast<QWidget *>(o);
        if (e->type() == QEvent::Show && w && w->isWindow() && qobject_cast<Form *>(w)) {
            shown << w->objectName();
            if (w->objectName() == u"About"_s) {
                if (Mainform *m = Form::loaded<Mainform>())
                    titlesWhenAboutShown = m->isVisible() ? child<QListWidget>(*m, "ListGames")->count() : -1;
            } else if (About *a = Form::loaded<About>()) {
                aboutTimerRunningAtMainLoad = child<QTimer>(*a, "Timer1")->isActive();
            }
        }
        return false;
    }
};

// The program's own start, in a process of its own: half a second in, the user selects the
// first title in the main window and presses OK, then the program is ended. Prints what was
// started and whether the About window was still up.
int startUpScenario(int argc, char **argv)
{
    Application program(argc, argv, {});
    ignorePlatformLimits();
    StartRecorder started;
    auto say = [](const QString &line) {
        std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
        std::fflush(stdout);
    };
    QTimer::singleShot(500, [&] {
        Mainform *main = Form::loaded<Mainform>();
        About *about = Form::loaded<About>();
        if (!main || !about) {
            say(u"the start-up windows are not both loaded"_s);
            endProgram();
            return;
        }
        auto *list = child<QListWidget>(*main, "ListGames");
        QListWidgetItem *first = list->item(0);
        list->scrollToItem(first);
        clickThroughWindow(list->viewport(), list->visualItemRect(first).center());
        clickThroughWindow(child<QWidget>(*main, "Command1"), QPoint(10, 10));
        for (const QString &line : started.commandLines())
            say(u"started "_s + line);
        say(about->isVisible() ? u"About still shown"_s : u"About gone"_s);
        endProgram();
    });
    QTimer::singleShot(5000, [&] {
        say(u"still running after 5 s"_s);
        QCoreApplication::exit(3);
    });
    return program.run<About>();
}

// The program's own start on a real X server: watches the main window from the moment About's
// load event makes it, and after a second prints how often the main window was made active and
// how often its list was drawn; then the program is ended. As the scenario "ok", OK is pressed on About
// half a second in, and what is printed is the window active then.
int startOnXScenario(int argc, char **argv)
{
    Application program(argc, argv, {});
    struct Count : QObject {
        QObject *list = nullptr, *main = nullptr;
        int listPaints = 0, mainActivations = 0;
        bool eventFilter(QObject *o, QEvent *e) override
        {
            if (e->type() == QEvent::Paint && o == list)
                ++listPaints;
            if (e->type() == QEvent::WindowActivate && o == main)
                ++mainActivations;
            if (e->type() == QEvent::Show && !main && o->objectName() == u"Mainform"_s) {
                main = o;
                list = child<QListWidget>(*static_cast<QWidget *>(o), "ListGames")->viewport();
            }
            return false;
        }
    } count;
    qApp->installEventFilter(&count);
    const bool pressOk = std::strcmp(argv[2], "ok") == 0;
    if (pressOk)
        QTimer::singleShot(500, [] { child<QPushButton>(*Form::loaded<About>(), "Command1")->click(); });
    QTimer::singleShot(1000, [&] {
        const QWidget *active = QApplication::activeWindow();
        std::printf("active %s\n", active ? qPrintable(active->objectName()) : "none");
        if (!pressOk)
            std::printf("main window made active %d\nlist drawn %d\n", count.mainActivations, count.listPaints);
        std::fflush(stdout);
        endProgram();
    });
    return program.run<About>();
}

// On the offscreen platform with two screens, the second at 1.5 times the first's dots per
// inch: About is shown on the first, then moved to the second. Prints for each label and
// screen whether its caption, drawn as the label draws it there, fits its box.
int refitScenario(int argc, char **argv)
{
    QApplication app(argc, argv);
    Form::show<About>(Modeless);
    About *about = Form::loaded<About>();
    const auto report = [about](const char *where) {
        QCoreApplication::processEvents();
        for (const char *name : { "Label3", "Label2" }) {
            auto *label = child<Label>(*about, name);
            const QFontMetricsF metrics(label->shownFont(), label);
            const bool fits = metrics.horizontalAdvance(label->text()) <= label->contentsRect().width()
                              && metrics.height() <= label->contentsRect().height();
            std::printf("%s at %d dpi on the %s screen: %s\n", name, label->logicalDpiY(), where,
                        fits ? "fits" : "cut off");
        }
    };
    report("first");
    about->setScreen(QGuiApplication::screens().value(1));
    report("second");
    std::fflush(stdout);
    unloadAllForms();
    return 0;
}

// Runs `step` once the event loop is running again, as a user acting while a modal window is up.
void later(int ms, std::function<void()> step)
{
    QTimer::singleShot(ms, qApp, std::move(step));
}
}

class tst_About : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void cleanup();

    void startUpShowsMainWindowFirst();
    void layout();
    void labelsFitAtDesktopFontSize_data();
    void labelsFitAtDesktopFontSize();
    void labelsFitAgainOnAnotherScreen();
    void notModalThroughTheProgramsStart();
    void closesByItselfAfterThreeSeconds();
    void okClosesAtOnce_data();
    void okClosesAtOnce();
    void escapeDoesNotClose();
    void mainWindowTakesInputDuringStartUp();
    void shownModallyFromMainWindow_data();
    void shownModallyFromMainWindow();
    void reopenedGivesFreshThreeSeconds();
    void requestDuringStartUpLeavesItAsItIs();
    void tickClosesAboutWhileExitQuestionIsOpen();
    void exitDeclinedDuringStartUpLeavesAboutToItsTimer();
    void exitConfirmedDuringStartUpEndsProgram();
    void closeRequestOnMainWindowDuringStartUp();

private:
    About *startUp();
    QFont m_font = QApplication::font();
};

// The part that needs an X server: the ctest test about-x11.
class tst_AboutOnX : public QObject
{
    Q_OBJECT
private slots:
    void startUpWithNoWindowManager();
};

void tst_About::cleanup()
{
    unloadAllForms();
    QApplication::setFont(m_font);
    QVERIFY(!QApplication::activeModalWidget());
}

// The program's start: load About, whose load event brings up the main window, then show About.
About *tst_About::startUp()
{
    About *about = loadForm<About>();
    if (!about || !QTest::qWaitForWindowActive(about))
        qFatal("the About window did not come up active");
    return about;
}

void tst_About::startUpShowsMainWindowFirst()
{
    ShowOrder order;
    About *about = startUp();
    QCOMPARE(order.shown, (QStringList{ u"Mainform"_s, u"About"_s }));
    QCOMPARE(order.titlesWhenAboutShown, 22);          // loaded, visible and filled before About shows
    QVERIFY(order.aboutTimerRunningAtMainLoad);        // the three seconds count from About's load
    QVERIFY(!about->isShownModal());
    QCOMPARE(QApplication::activeWindow(), about);
    QCOMPARE(QApplication::focusWidget(), child<QWidget>(*about, "Command1"));
}

void tst_About::layout()
{
    About *about = startUp();
    QCOMPARE(about->windowTitle(), u"About Hintro! v1.1"_s);
    QWidget *client = about->centralWidget();
    QCOMPARE(QRect(client->mapToGlobal(QPoint(0, 0)), client->size()), QRect(77, 96, 381, 132));
    QCOMPARE(about->minimumSize(), about->maximumSize());
    QVERIFY(!(about->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

    struct { const char *name; QRect geometry; QString text; } const controls[] = {
        { "Image1",   QRect(16, 24, 32, 32),  u""_s },
        { "Label3",   QRect(56, 32, 281, 17), u"Programmed by Maelwick of Quindral Software"_s },
        { "Line1",    QRect(56, 56, 281, 1),  u""_s },
        { "Label2",   QRect(72, 64, 241, 17), u"Distributed on 7/6/95"_s },
        { "Command1", QRect(152, 88, 81, 33), u"OK"_s },
    };
    for (const auto &c : controls) {
        auto *w = child<QWidget>(*about, c.name);
        QCOMPARE(w->geometry(), c.geometry);
        if (auto *label = qobject_cast<QLabel *>(w); label && !c.text.isEmpty())
            QCOMPARE(label->text(), c.text);
        if (auto *button = qobject_cast<QPushButton *>(w))
            QCOMPARE(button->text(), c.text);
    }
    QCOMPARE(child<QLabel>(*about, "Label2")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(child<QLabel>(*about, "Label3")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    QCOMPARE(child<QLabel>(*about, "Image1")->pixmap().size(), QSize(32, 32));
    QCOMPARE(child<QTimer>(*about, "Timer1")->interval(), kShownMs);
    // Only OK takes the focus.
    for (QWidget *w : client->findChildren<QWidget *>())
        QCOMPARE(w->focusPolicy() != Qt::NoFocus, w->objectName() == u"Command1"_s);
}

void tst_About::labelsFitAtDesktopFontSize_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("9 pt") << 9.0;                     // the line needs a pixel more than its box even here
    QTest::newRow("10 pt, a stock desktop") << 10.0;
    QTest::newRow("11 pt") << 11.0;
    QTest::newRow("14 pt") << 14.0;
}

// Moved to a screen of other dots per inch, the labels fit their captions to their boxes again.
void tst_About::labelsFitAgainOnAnotherScreen()
{
    ChildSetup child;
    QFile config(child.path(u"screens.json"_s));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(R"({ "screens": [
        { "name": "first",  "x": 0,    "y": 0, "width": 1024, "height": 768, "logicalDpi": 96,  "logicalBaseDpi": 96, "dpr": 1 },
        { "name": "second", "x": 1024, "y": 0, "width": 1024, "height": 768, "logicalDpi": 144, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    config.close();
    child.env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen:configfile="_s + config.fileName());
    // Without the toolkit's scaling, the second screen's dots per inch are the labels' own.
    child.env.insert(u"QT_ENABLE_HIGHDPI_SCALING"_s, u"0"_s);
    const ChildRun run = runScenario(u"refit"_s, child.env);
    QCOMPARE(run.output, (QStringList{ u"Label3 at 96 dpi on the first screen: fits"_s, u"Label2 at 96 dpi on the first screen: fits"_s,
                                       u"Label3 at 144 dpi on the second screen: fits"_s, u"Label2 at 144 dpi on the second screen: fits"_s }));
    QCOMPARE(run.status, 0);
}

// A larger desktop font leaves the boxes as they are and draws a caption that would not fit
// in the largest smaller size of the same font that does.
void tst_About::labelsFitAtDesktopFontSize()
{
    QFETCH(double, points);
    QFont desktop = m_font;
    desktop.setPointSizeF(points);
    QApplication::setFont(desktop);
    About *about = startUp();

    struct { const char *name; QRect box; } const labels[] = {
        { "Label3", QRect(56, 32, 281, 17) },
        { "Label2", QRect(72, 64, 241, 17) },
    };
    for (const auto &l : labels) {
        auto *label = child<Label>(*about, l.name);
        QCOMPARE(label->geometry(), l.box);
        const QFont shown = label->shownFont();
        QCOMPARE(shown.family(), desktop.family());
        const QFontMetricsF metrics(shown);
        QVERIFY2(metrics.horizontalAdvance(label->text()) <= l.box.width() && metrics.height() <= l.box.height(),
                 qPrintable(QStringLiteral("%1 at %2 pt needs %3 x %4 px").arg(l.name).arg(shown.pointSizeF())
                                .arg(metrics.horizontalAdvance(label->text())).arg(metrics.height())));
        if (shown.pointSizeF() < points) {
            QFont larger = shown;                       // the largest size that fits, near enough
            larger.setPointSizeF(shown.pointSizeF() + 0.5);
            const QFontMetricsF metricsLarger(larger);
            QVERIFY2(metricsLarger.horizontalAdvance(label->text()) > l.box.width()
                         || metricsLarger.height() > l.box.height(),
                     qPrintable(QStringLiteral("%1 shrank to %2 pt").arg(l.name).arg(shown.pointSizeF())));
        }
        // What the user sees: a caption cut off at the box's edge runs into its last column.
        const QRect ink = inkOf(label);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.right() < l.box.width() - 1, qPrintable(QStringLiteral("%1 drawn to x %2").arg(l.name).arg(ink.right())));
    }
}

// Through the program's own start, as a user meets it: during the start-up display the main
// window takes input, so OK there starts the selected title's viewer.
void tst_About::notModalThroughTheProgramsStart()
{
    ChildSetup child;
    child.env.insert(u"QT_QPA_PLATFORM"_s, QGuiApplication::platformName());
    const ChildRun run = runScenario(u"start-up"_s, child.env);
    QCOMPARE(run.output, (QStringList{ uR"(started notepad.exe c:\hintro\altered.txt)"_s, u"About still shown"_s }));
    QCOMPARE(run.errors, QString());
    QCOMPARE(run.status, 0);
}

// On a real X server with no window manager: the main window comes up behind About without
// being made active on the way, so it takes no focus that it would lose at once, and its list
// is drawn once; when About goes, the main window has the keyboard.
void tst_AboutOnX::startUpWithNoWindowManager()
{
    XServer x;
    const QString failed = x.start();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    const XServer::Run run = x.run(QCoreApplication::applicationFilePath(), { u"--scenario"_s, u"draws"_s });
    QCOMPARE(run.output, (QStringList{ u"active About"_s, u"main window made active 0"_s, u"list drawn 1"_s }));
    QCOMPARE(run.status, 0);
    // OK closes About, and the keys go to the main window again.
    const XServer::Run ok = x.run(QCoreApplication::applicationFilePath(), { u"--scenario"_s, u"ok"_s });
    QCOMPARE(ok.output, QStringList{ u"active Mainform"_s });
    QCOMPARE(ok.status, 0);
}

void tst_About::closesByItselfAfterThreeSeconds()
{
    QElapsedTimer clock;
    clock.start();
    startUp();
    QTRY_VERIFY_WITH_TIMEOUT(!Form::loaded<About>(), kShownMs + 2 * kSlackMs);
    QVERIFY2(clock.elapsed() >= kShownMs - 50, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() <= kShownMs + kSlackMs, qPrintable(QString::number(clock.elapsed())));
    Mainform *main = Form::loaded<Mainform>();
    QVERIFY(main && main->isVisible());
    QVERIFY(!programEnded());
}

void tst_About::okClosesAtOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("mouse") << u"mouse"_s;
    QTest::newRow("Return") << u"Return"_s;
    QTest::newRow("space") << u"space"_s;
    QTest::newRow("close request from the frame") << u"close"_s;
}

void tst_About::okClosesAtOnce()
{
    QFETCH(QString, how);
    QPointer<About> about = startUp();
    QPointer<QTimer> timer = child<QTimer>(*about, "Timer1");
    auto *ok = child<QPushButton>(*about, "Command1");
    if (how == u"mouse"_s)
        QTest::mouseClick(ok, Qt::LeftButton);
    else if (how == u"close"_s)
        QVERIFY(about->close());
    else
        QTest::keyClick(ok, how == u"Return"_s ? Qt::Key_Return : Qt::Key_Space);
    QVERIFY(!Form::loaded<About>());
    QVERIFY(!about || !about->isVisible());
    QVERIFY(!timer || !timer->isActive());             // no tick follows
    QVERIFY(Form::loaded<Mainform>()->isVisible());
}

void tst_About::escapeDoesNotClose()
{
    About *about = startUp();
    QTest::keyClick(child<QWidget>(*about, "Command1"), Qt::Key_Escape);
    QTest::keyClick(about, Qt::Key_Escape);
    QVERIFY(Form::loaded<About>() == about && about->isVisible());
}

void tst_About::mainWindowTakesInputDuringStartUp()
{
    About *about = startUp();
    Mainform *main = Form::loaded<Mainform>();
    pick(child<QComboBox>(*main, "Combo1"), u"DOS"_s);
    QCOMPARE(child<QLabel>(*main, "lblSystem")->text(), u"DOS"_s);
    QVERIFY(about->isVisible());
}

void tst_About::shownModallyFromMainWindow_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("byOk");
    QTest::newRow("Image2, left alone") << u"Image2"_s << false;
    QTest::newRow("mnuAbout, left alone") << u"mnuAbout"_s << false;
    QTest::newRow("Image2, OK") << u"Image2"_s << true;
    QTest::newRow("mnuAbout, OK") << u"mnuAbout"_s << true;
}

void tst_About::shownModallyFromMainWindow()
{
    QFETCH(QString, how);
    QFETCH(bool, byOk);
    Mainform *main = loadForm<Mainform>();
    auto *list = child<QListWidget>(*main, "ListGames");
    clickEntry(list, u"Golden Axe"_s);

    bool wasModal = false, blocked = false, okFocused = false;
    later(300, [&] {
        About *about = Form::loaded<About>();
        if (!about)
            return;
        wasModal = about->isShownModal() && QApplication::activeModalWidget() == about;
        okFocused = QApplication::focusWidget() == child<QWidget>(*about, "Command1");
        // The main window takes no input meanwhile.
        QListWidgetItem *other = list->findItems(u"Jurassic Park"_s, Qt::MatchExactly).first();
        clickThroughWindow(list->viewport(), list->visualItemRect(other).center());
        blocked = selectedTextOf(list) == u"Golden Axe"_s;
        if (byOk)
            QTest::mouseClick(child<QPushButton>(*about, "Command1"), Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    if (how == u"Image2"_s)
        QTest::mouseClick(child<QLabel>(*main, "Image2"), Qt::LeftButton);   // returns once About has closed
    else
        chooseMenuItem(*main, "mnuAbout");
    const qint64 took = clock.elapsed();

    QVERIFY(wasModal);
    QVERIFY(okFocused);
    QVERIFY(blocked);
    QVERIFY(!Form::loaded<About>());
    if (byOk)
        QVERIFY2(took < kShownMs - 1000, qPrintable(QString::number(took)));
    else
        QVERIFY2(took >= kShownMs - 50 && took <= kShownMs + kSlackMs, qPrintable(QString::number(took)));
    QCOMPARE(selectedTextOf(list), u"Golden Axe"_s);
    QCOMPARE(list->count(), 22);
    QCOMPARE(child<QLabel>(*main, "lblSystem")->text(), u"Sega Genesis"_s);
    QVERIFY(main->isVisible());
}

void tst_About::reopenedGivesFreshThreeSeconds()
{
    Mainform *main = loadForm<Mainform>();
    auto *image = child<QLabel>(*main, "Image2");
    later(2500, [] {
        if (About *about = Form::loaded<About>())
            QTest::mouseClick(child<QPushButton>(*about, "Command1"), Qt::LeftButton);
    });
    QTest::mouseClick(image, Qt::LeftButton);          // closed by OK after 2.5 s
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(image, Qt::LeftButton);          // a fresh load: the full three seconds again
    QVERIFY2(clock.elapsed() >= kShownMs - 50, qPrintable(QString::number(clock.elapsed())));
}

void tst_About::requestDuringStartUpLeavesItAsItIs()
{
    About *about = startUp();
    Mainform *main = Form::loaded<Mainform>();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(child<QLabel>(*main, "Image2"), Qt::LeftButton);
    QVERIFY(clock.elapsed() < 500);                    // returned at once
    QVERIFY(Form::loaded<About>() == about && about->isVisible() && !about->isShownModal());
    QVERIFY(!QApplication::activeModalWidget());
    QTRY_VERIFY_WITH_TIMEOUT(!Form::loaded<About>(), kShownMs + 2 * kSlackMs);   // on its own timer
}

void tst_About::tickClosesAboutWhileExitQuestionIsOpen()
{
    startUp();
    Mainform *main = Form::loaded<Mainform>();
    bool aboutGoneQuestionOpen = false;
    later(kShownMs + kSlackMs, [&] {
        aboutGoneQuestionOpen = !Form::loaded<About>()
                                && qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    });
    MessageBoxAnswer answer(Qt::Key_N, kShownMs + 2 * kSlackMs);     // No, once About has gone
    QTest::mouseClick(child<QLabel>(*main, "Exit"), Qt::LeftButton);
    QVERIFY(answer.answered());
    QVERIFY(aboutGoneQuestionOpen);
    QVERIFY(!programEnded());
    QVERIFY(main->isVisible());
}

void tst_About::exitDeclinedDuringStartUpLeavesAboutToItsTimer()
{
    About *about = startUp();
    Mainform *main = Form::loaded<Mainform>();
    MessageBoxAnswer answer(Qt::Key_N);
    QTest::mouseClick(child<QLabel>(*main, "Exit"), Qt::LeftButton);
    QVERIFY(answer.answered());
    QVERIFY(Form::loaded<About>() == about && about->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!Form::loaded<About>(), kShownMs + 2 * kSlackMs);
    QVERIFY(main->isVisible());
}

void tst_About::exitConfirmedDuringStartUpEndsProgram()
{
    QPointer<About> about = startUp();
    QPointer<Mainform> main = Form::loaded<Mainform>();
    MessageBoxAnswer answer(Qt::Key_Return);
    QTest::mouseClick(child<QLabel>(*main, "Exit"), Qt::LeftButton);
    QVERIFY(answer.answered());
    QVERIFY(programEnded());
    QVERIFY(Form::loadedForms().isEmpty());
    QVERIFY(!about || !about->isVisible());
    QVERIFY(!main || !main->isVisible());
}

void tst_About::closeRequestOnMainWindowDuringStartUp()
{
    About *about = startUp();
    Mainform *main = Form::loaded<Mainform>();
    QVERIFY(main->close());
    QVERIFY(!Form::loaded<Mainform>());
    QVERIFY(!programEnded());                          // About is still loaded
    QVERIFY(about->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(programEnded(), kShownMs + 2 * kSlackMs);
    QVERIFY(Form::loadedForms().isEmpty());
}

int main(int argc, char **argv)
{
    constexpr Scenario scenarios[] = {
        { "start-up", startUpScenario },
        { "refit",    refitScenario },
        { "draws",    startOnXScenario },
        { "ok",       startOnXScenario },
    };
    if (isScenario(argc, argv))
        return runScenarioOf(scenarios, argc, argv);
    QApplication app(argc, argv);
    tst_About unit;
    tst_AboutOnX onX;
    QTEST_SET_MAIN_SOURCE_PATH
    return runTests(argc, argv, unit, onX);
}
#include "tst_about.moc"
