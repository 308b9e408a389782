// A model of what the user sees in the main window, checked against the real window along a random walk.
#include "about.h"
#include "mainform.h"
#include "startprogram.h"
#include "support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <optional>

namespace {

// ---- the model: what the window should show, from the program's behaviour alone ----

// The catalogue and the document table are the kit's one copy (tables.h).
using expected::listsBefore;
using expected::dropDownChoices, expected::menuChoices;

// What the user sees, and what has left the program.
struct View {
    // Compared in order, so a title in the wrong place counts as a difference just as a missing
    // one does.
    QStringList entries;            // ListGames, top to bottom
    QString selected;               // "" when no entry is selected
    QString label;                  // lblSystem
    QString dropDown;               // Combo1's box
    // Empty when the action brought up nothing; several windows are joined with "; ".
    QString during;                 // the window the action brought up, while it was open
    QStringList windows;            // the program's windows once the action is over
    QStringList started;            // command lines the action handed to program start, with their style

    // Called on the expected side with the observed one as argument. An empty result means the two
    // agree, and Walk::run() relies on that as its verdict. All differing fields are listed, not
    // just the first.
    QString differenceFrom(const View &seen) const
    {
        QStringList d;
        auto field = [&](const char *name, const auto &expected, const auto &actual) {
            if (expected != actual)
                d << QStringLiteral("  %1:\n    expected %2\n    saw      %3")
                         .arg(QLatin1String(name), show(expected), show(actual));
        };
        field("ListGames", entries, seen.entries);
        field("selected", selected, seen.selected);
        field("lblSystem", label, seen.label);
        field("Combo1", dropDown, seen.dropDown);
        field("during the action", during, seen.during);
        field("windows", windows, seen.windows);
        field("started", started, seen.started);
        return d.join(QLatin1Char('\n'));
    }
    static QString show(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }
    static QString show(const QStringList &l)
    {
        QStringList quoted;
        for (const QString &s : l)
            quoted << show(s);
        return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
    }
};

class Model
{
public:
    // Combo1's text stays empty here, which matches compare() reading a box without a current
    // entry as "".
    Model()                                     // the window as it first shows
    {
        refill(QStringLiteral("Sega Genesis"), expected::titles(expected::genesisTitles));
        m_view.windows = { QStringLiteral("Mainform") };
    }
    const View &view() const { return m_view; }
    // What an action opens or starts belongs to that action alone, while entries, selection, label
    // and Combo1's text carry over. This must run before each action, or an About window from one
    // step would still be expected in the next.
    void beginAction()
    {
        m_view.during.clear();
        m_view.started.clear();
    }

    // The index is not checked here; perform() has already reduced it to the table's size. Picking
    // the entry that is already shown still refills the list and so drops the selection.
    void pickInDropDown(int entry)
    {
        const expected::SystemChoice &c = dropDownChoices[entry];
        refill(QLatin1String(c.system), expected::titles(c.titles));
        m_view.dropDown = QLatin1String(c.source);
    }
    // Combo1's text is left alone, so afterwards it may name another system than lblSystem does.
    // An item without a system changes nothing, not even the selection.
    void chooseInSelectMenu(int item)
    {
        const expected::SystemChoice &c = menuChoices[item];
        if (c.system)
            refill(QLatin1String(c.system), expected::titles(c.titles));
    }
    void select(const QString &title) { m_view.selected = title; }
    void openSelected()
    {
        // A selection that has no command line starts nothing, so the model then expects no start
        // at all.
        if (const QString line = expected::commandLineOf(m_view.selected); !line.isEmpty())
            m_view.started << line + QLatin1String(" (style 1)");
    }
    void openVocabulary() { m_view.started << QStringLiteral(R"(notepad.exe c:\hintro\vocab.txt (style 1))"); }
    void showAboutModally() { m_view.during = QStringLiteral("About, modal"); }
    void askExitAnswerNo() { m_view.during = QStringLiteral("Exit from Hintro! v1.1: Exit, are you sure? [Yes No]"); }

private:
    void refill(const QString &system, const QStringList &titles)
    {
        m_view.entries = titles;
        // Titles that compare equal keep the order of the table, so the expected order is fixed
        // even for ties.
        std::ranges::stable_sort(m_view.entries, listsBefore);
        m_view.selected.clear();
        m_view.label = system;
    }
    View m_view;
};

// ---- the user's actions on the real window ----

enum class Kind {
    PickInDropDown, ChooseInSelectMenu, ClickEntry, DoubleClickEntry, ClickEmptyArea,
    DoubleClickEmptyArea, ClickButton, ClickBook, EnterOnList, AboutFromImage, AboutFromMenu,
    ExitFromImageNo, ExitFromMenuNo,
};
// The param is a raw random number that perform() reduces against the state it finds. An action
// therefore stays usable when shrink() leaves out earlier ones, though it may then hit another
// entry.
struct Action { Kind kind; quint32 param; };

// How often each action comes up in the walk.
constexpr std::pair<Kind, int> kWeights[] = {
    { Kind::PickInDropDown, 3 },  { Kind::ChooseInSelectMenu, 3 }, { Kind::ClickEntry, 4 },
    { Kind::DoubleClickEntry, 3 }, { Kind::ClickEmptyArea, 1 },    { Kind::DoubleClickEmptyArea, 1 },
    { Kind::ClickButton, 2 },     { Kind::ClickBook, 1 },          { Kind::EnterOnList, 1 },
    { Kind::AboutFromImage, 1 },  { Kind::AboutFromMenu, 1 },      { Kind::ExitFromImageNo, 1 },
    { Kind::ExitFromMenuNo, 1 },
};

// A point of the list's empty area below its last entry, if the entries leave one.
std::optional<QPoint> emptyPointOf(QListWidget *list)
{
    // Without a last entry there is nothing to measure from, and the whole viewport is empty, so a
    // point near its top will do.
    if (list->count() == 0)
        return QPoint(list->viewport()->width() / 2, 5);
    // The last entry has to be in view before its rectangle is of use. The list stays scrolled
    // afterwards, also when makeUp() is only asking whether a point exists.
    list->scrollToBottom();
    const QPoint at(list->viewport()->width() / 2, list->visualItemRect(list->item(list->count() - 1)).bottom() + 5);
    // With the last entry's bottom at 120 the point lies at 125, which needs a viewport at least
    // 126 high.
    if (at.y() >= list->viewport()->height() || list->itemAt(at))
        return std::nullopt;
    return at;
}

QStringList visibleWindows()
{
    QStringList names;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            names << (w->objectName().isEmpty() ? QLatin1String(w->metaObject()->className()) : w->objectName());
    // Qt promises no order for its top-level widgets, so the names are sorted to make the
    // comparison steady.
    names.sort();
    return names;
}

// What the windows an action brought up showed, as the watcher that answered them noted it:
// "About, modal", or a box's "TITLE: TEXT [BUTTONS]".
QString seenDuring(const ModalWatcher &watcher)
{
    QStringList seen;
    // The watcher's seen list holds About windows and boxes together, while its boxes list holds
    // the boxes alone. This index moves on only for a box, so after one About window the first box
    // is still number 0. Each window not named About needs its entry in boxes.
    qsizetype box = 0;
    for (const QString &window : watcher.seen) {
        if (window.startsWith(QLatin1String("About"))) {
            seen << window;
            continue;
        }
        const BoxSeen &shown = watcher.boxes.at(box++);
        // The layout has to match Model::askExitAnswerNo() to the letter: title, colon, text, then
        // the buttons in brackets with a space between them.
        seen << shown.title + QLatin1String(": ") + shown.text + QLatin1String(" [") + shown.buttons.join(QLatin1Char(' '))
                    + QLatin1Char(']');
    }
    return seen.join(QLatin1String("; "));
}

// One run from a freshly loaded main window: does the actions (making up new ones at random
// while fewer than `total` are there) and compares the window with the model after each.
class Walk
{
public:
    struct Result {
        // A value of 0 means the window differed before any action; a value of n means the first n
        // actions lead to the difference.
        int failedAt = -1;          // how many actions were done when they differed; -1: never
        QString difference;
        QStringList steps;          // what each action did
        // Filled in only when a run gets to its end; it stays 0 after a difference or a passed
        // deadline.
        qsizetype started = 0;      // programs started along the way
    };

    // A run that passes the deadline stops there, as if it had shown nothing.
    static Result run(QList<Action> &actions, int total = 0, QRandomGenerator *random = nullptr,
                      const QElapsedTimer *clock = nullptr, qint64 deadlineMs = 0)
    {
        // A local object, so each run gets its own window, model and recorder, and every return
        // unloads the forms through the destructor.
        Walk walk;
        Result result;
        result.difference = walk.compare();
        if (!result.difference.isEmpty()) {
            result.failedAt = 0;
            return result;
        }
        // With total at 0 only the given actions are replayed. If total is larger than the list,
        // random must not be null.
        for (int i = 0; i < std::max<int>(total, actions.size()); ++i) {
            // failedAt is still -1 here, so shrink() takes an unfinished run as not failing and
            // keeps the longer sequence it had.
            if (clock && clock->elapsed() > deadlineMs)
                return result;
            // Made up only now, not in advance, because makeUp() looks at the list as the earlier
            // actions left it. The caller gets the new action in its own list, ready for a replay.
            if (i == actions.size())
                actions << walk.makeUp(*random);
            walk.m_model.beginAction();
            result.steps << walk.perform(actions[i]);
            result.difference = walk.compare();
            if (!result.difference.isEmpty()) {
                result.failedAt = i + 1;
                return result;
            }
        }
        result.started = walk.m_started.commandLines().size();
        return result;
    }

    ~Walk() { unloadAllForms(); }

private:
    Walk()
    {
        // Clears away forms loaded earlier. The recorder, being a member, already exists by the
        // time the form loads.
        unloadAllForms();
        m_form = loadForm<Mainform>();
        m_list = child<QListWidget>(*m_form, "ListGames");
    }

    Action makeUp(QRandomGenerator &random) const
    {
        int sum = 0;
        for (auto [kind, weight] : kWeights)
            sum += weight;
        for (;;) {
            // The weights add up to 23, so the roll is 0 to 22. A roll of 7 becomes 4, then 1,
            // then -3 at the third pair and gives ClickEntry, which owns the rolls 6 to 9.
            int roll = int(random.bounded(sum));
            Kind kind = kWeights[0].first;
            for (auto [k, weight] : kWeights)
                if ((roll -= weight) < 0) {
                    kind = k;
                    break;
                }
            const bool needsEmptyArea = kind == Kind::ClickEmptyArea || kind == Kind::DoubleClickEmptyArea;
            // A kind that needs an empty area is drawn again when the entries leave none. The loop
            // ends because the other kinds are accepted at once.
            if (!needsEmptyArea || emptyPointOf(m_list))
                return { kind, random.generate() };
        }
    }

    QString entryFor(quint32 param) const
    {
        // The check for an empty list also prevents a remainder by zero. A param of 10 picks index
        // 3 among 7 entries and index 2 among 4.
        return m_list->count() ? m_list->item(int(param % quint32(m_list->count())))->text() : QString();
    }

    QString perform(const Action &a)
    {
        // Has to exist before the click, since a modal window holds up the clicking call until
        // something answers it.
        ModalWatcher watcher;                      // OK on About, No on the exit question
        QString step;
        switch (a.kind) {
        case Kind::PickInDropDown: {
            const int entry = int(a.param % std::size(dropDownChoices));
            pick(child<QComboBox>(*m_form, "Combo1"), QLatin1String(dropDownChoices[entry].source));
            m_model.pickInDropDown(entry);
            step = QStringLiteral("pick \"%1\" in Combo1").arg(QLatin1String(dropDownChoices[entry].source));
            break;
        }
        case Kind::ChooseInSelectMenu: {
            const int item = int(a.param % std::size(menuChoices));
            chooseMenuItem(*m_form, menuChoices[item].source);
            m_model.chooseInSelectMenu(item);
            step = QStringLiteral("choose %1").arg(QLatin1String(menuChoices[item].source));
            break;
        }
        case Kind::ClickEntry:
        case Kind::DoubleClickEntry: {
            const QString title = entryFor(a.param);
            const bool twice = a.kind == Kind::DoubleClickEntry;
            if (title.isEmpty())
                return QStringLiteral("(no entry to click)");
            twice ? doubleClickEntry(m_list, title) : clickEntry(m_list, title);
            // A double click selects before it opens, so the model must take the new title first;
            // otherwise it would expect the previously selected program.
            m_model.select(title);
            if (twice)
                m_model.openSelected();
            step = QStringLiteral("%1 \"%2\"").arg(twice ? "double-click" : "click", title);
            break;
        }
        case Kind::ClickEmptyArea:
        case Kind::DoubleClickEmptyArea: {
            // Worked out anew, because a replay with actions left out may have a different list
            // here than when the action was made up.
            const std::optional<QPoint> at = emptyPointOf(m_list);
            const bool twice = a.kind == Kind::DoubleClickEmptyArea;
            if (!at)
                return QStringLiteral("(the list has no empty area)");
            QTest::mouseClick(m_list->viewport(), Qt::LeftButton, {}, *at);
            if (twice) {
                QTest::mouseDClick(m_list->viewport(), Qt::LeftButton, {}, *at);
                // The model keeps the selection on a click in the empty area, so the double click
                // is expected to open the entry selected earlier.
                m_model.openSelected();
            }
            step = QStringLiteral("%1 the list's empty area").arg(twice ? "double-click" : "click");
            break;
        }
        case Kind::ClickButton:
            QTest::mouseClick(child<QPushButton>(*m_form, "Command1"), Qt::LeftButton);
            m_model.openSelected();
            step = QStringLiteral("click Command1");
            break;
        case Kind::ClickBook:
            QTest::mouseClick(child<QWidget>(*m_form, "Image3"), Qt::LeftButton);
            m_model.openVocabulary();
            step = QStringLiteral("click Image3");
            break;
        case Kind::EnterOnList:
            // The model is not told of this key on purpose of the check: the comparison then
            // demands that Enter starts nothing and leaves the view as it was.
            QTest::keyClick(m_list, Qt::Key_Return);
            step = QStringLiteral("Enter on ListGames");
            break;
        case Kind::AboutFromImage:
        case Kind::AboutFromMenu:
            step = imageOrMenu(a.kind == Kind::AboutFromImage, "Image2", "mnuAbout") + QLatin1String(", then OK");
            m_model.showAboutModally();
            break;
        case Kind::ExitFromImageNo:
        case Kind::ExitFromMenuNo:
            // After No the model still expects Mainform among the visible windows, so an exit that
            // went ahead would show as a difference.
            step = imageOrMenu(a.kind == Kind::ExitFromImageNo, "Exit", "mnuExit") + QLatin1String(", answer No");
            m_model.askExitAnswerNo();
            break;
        }
        m_seenDuring = seenDuring(watcher);
        // Carries out pending deleteLater() calls now, before compare() lists the windows that are
        // left.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return step;
    }

    // The toolbar image and the menu-bar command that do the same.
    QString imageOrMenu(bool image, const char *imageName, const char *itemName)
    {
        if (image)
            QTest::mouseClick(child<QWidget>(*m_form, imageName), Qt::LeftButton);
        else
            chooseMenuItem(*m_form, itemName);
        return QStringLiteral("%1 %2").arg(image ? "click" : "choose", image ? imageName : itemName);
    }

    QString compare()
    {
        View seen;
        // Comes first because m_form and m_list would dangle if the form had been unloaded or
        // replaced; nothing below may touch them then.
        if (Form::loaded<Mainform>() != m_form)
            return QStringLiteral("  the main window is gone");
        seen.entries = entriesOf(m_list);
        seen.selected = selectedTextOf(m_list);
        seen.label = child<QLabel>(*m_form, "lblSystem")->text();
        auto *dropDown = child<QComboBox>(*m_form, "Combo1");
        // No current entry is read as "", the value the model starts with.
        seen.dropDown = dropDown->currentIndex() < 0 ? QString() : dropDown->currentText();
        seen.during = m_seenDuring;
        seen.windows = visibleWindows();
        const QStringList lines = m_started.commandLines();
        const QList<int> styles = m_started.windowStyles();
        // The recorder keeps the starts of the whole run, so only those past the last comparison
        // belong to this action: with 3 before and 5 now, numbers 3 and 4. A start without a
        // recorded style reads as style 0.
        for (qsizetype i = m_startsBefore; i < lines.size(); ++i)
            seen.started << QStringLiteral("%1 (style %2)").arg(lines[i]).arg(styles.value(i));
        m_startsBefore = lines.size();
        return m_model.view().differenceFrom(seen);
    }

    StartRecorder m_started;
    Model m_model;
    // Both pointers hold only while the form stays loaded.
    Mainform *m_form = nullptr;
    QListWidget *m_list = nullptr;
    QString m_seenDuring;
    qsizetype m_startsBefore = 0;           // starts that earlier actions made
};

// The shortest sequence it can find within the time left that still shows a difference,
// by leaving out ever smaller runs of actions.
QList<Action> shrink(QList<Action> failing, const QElapsedTimer &clock, qint64 budgetMs)
{
    // Any difference counts as a failure, not just the one the walk found. The candidate is a copy
    // because run() takes a list it may change.
    auto fails = [&](QList<Action> candidate) {
        return Walk::run(candidate, 0, nullptr, &clock, budgetMs).failedAt >= 0;
    };
    qsizetype parts = 2;
    while (failing.size() >= 2 && clock.elapsed() < budgetMs) {
        // Rounded up, so the parts cover the whole list: 10 actions in 4 parts give runs of 3,
        // starting at 0, 3, 6 and 9, the last holding one action.
        const qsizetype chunk = (failing.size() + parts - 1) / parts;
        bool smaller = false;
        for (qsizetype start = 0; start < failing.size() && clock.elapsed() < budgetMs; start += chunk) {
            QList<Action> without = failing.mid(0, start) + failing.mid(start + chunk);
            if (fails(without)) {
                failing = without;
                // One part is gone, so one fewer keeps the runs about as long: the 7 actions left
                // of 10 in 3 parts again give runs of 3. The search then starts over from the
                // front.
                parts = std::max<qsizetype>(parts - 1, 2);
                smaller = true;
                break;
            }
        }
        if (!smaller) {
            // The runs were single actions already and none could be spared, so finer cutting is
            // impossible.
            if (parts >= failing.size())
                break;
            parts = std::min(failing.size(), parts * 2);
        }
    }
    // Replaced only by candidates that failed, so the result still shows a difference even when
    // time ran out early.
    return failing;
}

int fromEnvironment(const char *name, int fallback)
{
    bool ok = false;
    // A variable that is unset or not a whole number leaves ok false, and the fallback is used.
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

} // namespace

class tst_Model : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    // Qt Test calls this after each test function, also after a failed one.
    void cleanup() { unloadAllForms(); }
    void randomWalk();
};

// HINTRO_MODEL_SEED picks another walk, HINTRO_MODEL_ACTIONS another length.
void tst_Model::randomWalk()
{
    const quint32 seed = quint32(fromEnvironment("HINTRO_MODEL_SEED", 1995));
    const int total = fromEnvironment("HINTRO_MODEL_ACTIONS", 5000);
    QElapsedTimer clock;
    // Started before the walk, so the walk's own time counts towards the limit given to shrink().
    clock.start();

    QRandomGenerator random(seed);
    QList<Action> actions;
    // No clock is passed, so the walk itself has no time limit.
    const Walk::Result walked = Walk::run(actions, total, &random);
    if (walked.failedAt < 0) {
        const auto shown = std::ranges::count_if(actions, [](const Action &a) {
            return a.kind == Kind::AboutFromImage || a.kind == Kind::AboutFromMenu
                || a.kind == Kind::ExitFromImageNo || a.kind == Kind::ExitFromMenuNo;
        });
        qInfo("seed %u: %d actions walked in %lld ms (%lld programs started, %lld About windows and "
              "exit questions answered); window and model agreed after each",
              seed, total, clock.elapsed(), qsizetype(walked.started), qsizetype(shown));
        return;
    }

    qWarning("seed %u: window and model differ after action %d of the walk:\n%s",
             seed, walked.failedAt, qPrintable(walked.difference));
    // If the window differed from the start, this is an empty list, which shrink() returns as it
    // is and the replay shows without any steps.
    QList<Action> shortest = shrink(actions.mid(0, walked.failedAt), clock, 40000);
    QList<Action> replayed = shortest;
    // Run once more for the steps and the difference of the shortened sequence, which need not be
    // the difference the long walk met.
    const Walk::Result replay = Walk::run(replayed);
    qWarning("shortest sequence found that shows it (%lld actions):\n  %s\nafter its last action:\n%s",
             qsizetype(replay.steps.size()),
             qPrintable(replay.steps.isEmpty() ? QStringLiteral("(none: it shows as the window first opens)")
                                               : replay.steps.join(QLatin1String("\n  "))),
             qPrintable(replay.difference));
    // Comes last because QFAIL returns from the function, and the reports above would be lost.
    QFAIL(qPrintable(QStringLiteral("seed %1: window and model differ after action %2")
                         .arg(seed).arg(walked.failedAt)));
}

QTEST_MAIN(tst_Model)
#include "tst_model.moc"
