// Every refusal of program start made real on disk: the words of each, the same in what
// tryStart() gives back and in the message box, and outside text in them shown as text.
#include "documentfiles.h"
#include "drivefolder.h"
#include "internal/startprogram.h"
#include "process.h"
#include "startprogram.h"
#include "support.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {
// One refusal made real. The steps lay out the test's folder:
//   "f PATH"          a file             "d PATH"     a folder
//   "l PATH>TARGET"   a symbolic link    "u PATH"     a file its user cannot read
//   "c PATH N"        PATH, a chain of N links to a file
//   "x PATH"          PATH, made already, a folder its user may not enter (mode 000)
//   "p PATH"          PATH, made already, a folder its user may pass but not read (mode 111)
//   "v NAME"          the shim viewer NAME on PATH
//   "b NAME"          NAME on PATH, a script whose interpreter does not exist
//   "gone"            the program starts in a folder that no longer exists
// A PATH is within the drive folder, but for one that starts with ROOT/, the test's folder;
// ROOT in a target and in the words is the test's folder too. PATH holds bin/ alone.
struct Case {
    const char *name;
    Refusal::Kind kind;
    QByteArray drive;                     // HINTRO_DRIVE_C, within the test's folder unless relative
    QList<QByteArray> steps;
    QString commandLine;
    QString said;
};

const QString kVocab = uR"(notepad.exe c:\hintro\vocab.txt)"_s;
const QString kOpenVocab = uR"(Cannot open the document c:\hintro\vocab.txt: )"_s;

QList<Case> cases()
{
    const QByteArray drive = "ROOT/drive_c";
    return {
        { "no drive folder", Refusal::NoDriveFolder, "dos/c", { "gone" }, kVocab,
          kOpenVocab + u"the drive folder HINTRO_DRIVE_C=dos/c is relative, and the folder hintro was "
                       u"started in no longer exists."_s },
        { "not on drive c:", Refusal::NotOnDrive, drive, { "v notepad.exe" }, uR"(notepad.exe d:\hintro\doom.txt)"_s,
          uR"(Cannot start notepad.exe on "d:\hintro\doom.txt": only a document on drive c:, inside ROOT/drive_c, can be opened.)"_s },
        { "links in a loop", Refusal::LinkLoop, drive,
          { "d hintro", "l hintro/vocab.txt>a", "l hintro/a>vocab.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"the symbolic links of ROOT/drive_c/hintro/vocab.txt go round in a loop."_s },
        { "too many links", Refusal::TooManyLinks, drive, { "c hintro/vocab.txt 41", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt leads through more than 40 symbolic links (too many symbolic links)."_s },
        { "a link out of the drive", Refusal::LeadsOutside, drive,
          { "f ROOT/secret.txt", "d hintro", "l hintro/vocab.txt>ROOT/secret.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt leads to ROOT/secret.txt, outside the drive folder ROOT/drive_c."_s },
        { "a folder", Refusal::NotAFile, drive, { "d hintro/vocab.txt", "v notepad.exe" }, kVocab,
          kOpenVocab + u"ROOT/drive_c/hintro/vocab.txt is a folder, not a file."_s },
        { "a drive folder its user may not enter", Refusal::FolderRefused, drive,
          { "f hintro/vocab.txt", "v notepad.exe", "x ROOT/drive_c" }, kVocab,
          kOpenVocab + u"the folder ROOT/drive_c cannot be entered: Permission denied."_s },
        { "a folder on the way its user may not enter", Refusal::FolderRefused, drive,
          { "f hintro/vocab.txt", "v notepad.exe", "x hintro" }, kVocab,
          kOpenVocab + u"the folder ROOT/drive_c/hintro cannot be entered: Permission denied."_s },
        { "a folder above the drive folder its user may not enter", Refusal::FolderRefused, "ROOT/shared/drive_c",
          { "f hintro/vocab.txt", "v notepad.exe", "x ROOT/shared" }, kVocab,
          kOpenVocab + u"the folder ROOT/shared cannot be entered: Permission denied."_s },
        { "unreadable", Refusal::Unreadable, drive, { "u hintro/vocab.txt", "v notepad.exe" }, kVocab,
          uR"(Cannot read the document c:\hintro\vocab.txt (ROOT/drive_c/hintro/vocab.txt): Permission denied.)"_s },
        { "viewer a link to nothing", Refusal::ViewerLinkToNothing, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>ROOT/gone" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link to ROOT/gone, which does not exist."_s },
        { "viewer links in a loop", Refusal::ViewerLinkLoop, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>a", "l ROOT/bin/a>notepad.exe" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link that goes round in a loop."_s },
        { "viewer through too many links", Refusal::ViewerTooManyLinks, drive,
          { "f hintro/vocab.txt", "c ROOT/bin/notepad.exe 41" }, kVocab,
          u"Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link that leads through more than "
          u"40 symbolic links (too many symbolic links)."_s },
        { "no viewer", Refusal::NoViewer, drive, { "f hintro/vocab.txt" }, kVocab,
          u"Cannot start notepad.exe: there is no program of that name on PATH, and no xdg-open to stand in for it."_s },
        { "missing, for the stand-in", Refusal::MissingDocument, drive, { "d hintro", "v xdg-open" }, kVocab,
          uR"(Cannot find the document c:\hintro\vocab.txt (looked for ROOT/drive_c/hintro/vocab.txt).)"_s },
        { "viewer fails to run", Refusal::ViewerFailed, drive,
          { "f hintro/vocab.txt", "b notepad.exe" }, kVocab,
          u"Cannot start notepad.exe (ROOT/bin/notepad.exe): No such file or directory."_s },

        // Outside text in the words: one line, and nothing in it acts.
        { "a forged line in a link target", Refusal::LeadsOutside, drive,
          { "d hintro", "l hintro/vocab.txt>/nonexistent\x1b[8m\nhintro: Cannot start notepad.exe: \xe2\x80\xa6",
            "v notepad.exe" }, kVocab,
          kOpenVocab + uR"(ROOT/drive_c/hintro/vocab.txt leads to /nonexistent\e[8m\nhintro: Cannot start notepad.exe: …, )"
                       uR"(outside the drive folder ROOT/drive_c.)"_s },
        { "a right-to-left override in a link target", Refusal::LeadsOutside, drive,
          { "d hintro", "l hintro/vocab.txt>/tmp/\xe2\x80\xaetxt.exe", "v notepad.exe" }, kVocab,
          kOpenVocab + uR"(ROOT/drive_c/hintro/vocab.txt leads to /tmp/\u202etxt.exe, outside the drive folder ROOT/drive_c.)"_s },
        { "a drive folder named in no UTF-8", Refusal::NotOnDrive, "ROOT/caf\xe9", { "v notepad.exe" },
          uR"(notepad.exe d:\hintro\doom.txt)"_s,
          uR"(Cannot start notepad.exe on "d:\hintro\doom.txt": only a document on drive c:, inside ROOT/caf\xe9, can be opened.)"_s },
        { "a newline in the drive folder's variable", Refusal::NoDriveFolder, "dos\nc", { "gone" }, kVocab,
          kOpenVocab + uR"(the drive folder HINTRO_DRIVE_C=dos\nc is relative, and the folder hintro was )"
                       uR"(started in no longer exists.)"_s },
        { "an escape in a viewer's link", Refusal::ViewerLinkToNothing, drive,
          { "f hintro/vocab.txt", "l ROOT/bin/notepad.exe>/gone\x1b]0;owned\a" }, kVocab,
          uR"(Cannot start notepad.exe: ROOT/bin/notepad.exe on PATH is a symbolic link to /gone\e]0;owned\a, which does not exist.)"_s },
    };
}

// Root reads any file; a file its user cannot read needs a user that is not root.
const passwd *unprivilegedUser()
{
    return ::geteuid() == 0 ? ::getpwnam("nobody") : nullptr;
}

// Whether the steps take a permission away, which root would pass by.
bool withholds(const QList<QByteArray> &steps)
{
    return std::ranges::any_of(steps, [](const QByteArray &step) {
        return step.startsWith("u ") || step.startsWith("x ") || step.startsWith("p ");
    });
}
} // namespace

Q_DECLARE_METATYPE(Refusal::Kind)
Q_DECLARE_METATYPE(DocumentFile::Presence)

class tst_Refusals : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { ignorePlatformLimits(); }
    void cleanup();
    void everyRefusalHasARow();
    void wording_data();
    void wording();

    void presence_data();
    void presence();

private:
    // Root passes by every permission: a row that takes one away runs as a user that is not
    // root, who owns the test's folder. False where the switch failed.
    bool becomeUnprivileged(const QByteArray &root);
    // The test's folder is removed by its user, who must be able to enter each folder again:
    // what the row took away is given back as this guard goes, before the folder does.
    auto givingBack()
    {
        return qScopeGuard([this] {
            for (const QByteArray &folder : std::exchange(m_withheld, {}))
                ::chmod(folder.constData(), 0755);
        });
    }
    // Lays out the test's folder as `steps` say; false where a step could not be made.
    bool layOut(const QByteArray &root, const QByteArray &drive, const QList<QByteArray> &steps);
    const QByteArray m_path = qgetenv("PATH");
    const QByteArray m_drive = qgetenv("HINTRO_DRIVE_C");
    const QString m_folder = QDir::currentPath();
    bool m_switchedUser = false;                  // to an unprivileged one, for the row under way
    QList<QByteArray> m_withheld;                 // folders whose permissions the row took away
};

void tst_Refusals::cleanup()
{
    // A change of user leaves the process undumpable; the leak check at exit needs it dumpable.
    if (m_switchedUser) {
        m_switchedUser = false;
        QCOMPARE(::setresuid(0, 0, 0), 0);
        QCOMPARE(::prctl(PR_SET_DUMPABLE, 1), 0);
    }
    QDir::setCurrent(m_folder);
    qputenv("PATH", m_path);
    qputenv("HINTRO_DRIVE_C", m_drive);
    takeStartEnvironment();
    unloadAllForms();
}

// The next refusal is one row of the wordings and one row here.
void tst_Refusals::everyRefusalHasARow()
{
    const QList<Case> all = cases();
    for (int kind = 0; kind < kRefusalKinds; ++kind)
        QVERIFY2(std::ranges::any_of(all, [&](const Case &c) { return c.kind == kind; }),
                 qPrintable(u"no row makes refusal %1 real"_s.arg(kind)));
}

void tst_Refusals::wording_data()
{
    QTest::addColumn<Refusal::Kind>("kind");
    QTest::addColumn<QByteArray>("drive");
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("said");
    for (const Case &c : cases())
        QTest::newRow(c.name) << c.kind << c.drive << c.steps << c.commandLine << c.said;
}

bool tst_Refusals::becomeUnprivileged(const QByteArray &root)
{
    const passwd *user = unprivilegedUser();
    if (!user)
        return true;                              // not root: the permissions hold already
    bool owned = ::chown(root.constData(), user->pw_uid, user->pw_gid) == 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
        owned = owned && ::lchown(entry.path().c_str(), user->pw_uid, user->pw_gid) == 0;
    if (!owned || ::setresuid(user->pw_uid, user->pw_uid, 0) != 0)
        return false;
    m_switchedUser = true;
    return true;
}

bool tst_Refusals::layOut(const QByteArray &root, const QByteArray &drive, const QList<QByteArray> &steps)
{
    const auto at = [&](QByteArray path) {
        path.replace("ROOT", root);
        return path.startsWith('/') ? path : drive + '/' + path;
    };
    const auto file = [](const QByteArray &path, mode_t mode) {
        std::filesystem::create_directories(std::filesystem::path(path.toStdString()).parent_path());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        return fd >= 0 && ::write(fd, "hints\n", 6) == 6 && ::close(fd) == 0;
    };
    for (const QByteArray &step : steps) {
        const qsizetype space = step.indexOf(' ');
        const QByteArray what = space < 0 ? step : step.left(space), rest = space < 0 ? QByteArray() : step.mid(space + 1);
        bool made = true;
        if (what == "f") {
            made = file(at(rest), 0644);
        } else if (what == "u") {
            made = file(at(rest), 0000);
        } else if (what == "d") {
            std::filesystem::create_directories(at(rest).toStdString());
        } else if (what == "l") {
            QByteArray target = rest.mid(rest.indexOf('>') + 1);
            target.replace("ROOT", root);
            const QByteArray link = at(rest.left(rest.indexOf('>')));
            std::filesystem::create_directories(std::filesystem::path(link.toStdString()).parent_path());
            made = ::symlink(target.constData(), link.constData()) == 0;
        } else if (what == "c") {
            const QByteArray link = at(rest.left(rest.indexOf(' ')));
            const int links = rest.mid(rest.indexOf(' ') + 1).toInt();
            made = file(link + ".0", 0644);
            for (int n = 1; made && n <= links; ++n)
                made = ::symlink(QFileInfo(QFile::decodeName(link)).fileName().toUtf8() + '.' + QByteArray::number(n - 1),
                                 (n == links ? link : link + '.' + QByteArray::number(n)).constData()) == 0;
        } else if (what == "x" || what == "p") {
            made = ::chmod(at(rest).constData(), what == "x" ? 0000 : 0111) == 0;
            m_withheld.append(at(rest));
        } else if (what == "v") {
            writeShimViewer(QFile::decodeName(root) + u"/bin/"_s + QString::fromUtf8(rest), ShimEnd::AtOnce);
        } else if (what == "b") {
            const QByteArray viewer = root + "/bin/" + rest;
            const int fd = ::open(viewer.constData(), O_WRONLY | O_CREAT, 0755);
            made = fd >= 0 && ::write(fd, "#!/nonexistent/interpreter\n", 27) == 27 && ::close(fd) == 0;
        } else if (what == "gone") {
            const QByteArray gone = root + "/gone-start";
            made = ::mkdir(gone.constData(), 0755) == 0 && ::chdir(gone.constData()) == 0 && ::rmdir(gone.constData()) == 0;
        } else {
            qWarning("unknown step %s", step.constData());
            made = false;
        }
        if (!made) {
            qWarning("cannot make %s", step.constData());
            return false;
        }
    }
    return true;
}

// Each refusal is said in the same words by tryStart() and in the box, names what it refused,
// and starts nothing.
void tst_Refusals::wording()
{
    QFETCH(Refusal::Kind, kind);
    QFETCH(QByteArray, drive);
    QFETCH(QList<QByteArray>, steps);
    QFETCH(QString, commandLine);
    QFETCH(QString, said);
    ChildSetup setup;
    const auto givenBack = givingBack();
    const QByteArray root = QFile::encodeName(setup.path());
    drive.replace("ROOT", root);
    // A name that is no UTF-8 is beyond QTemporaryDir's clean-up.
    auto removeDrive = qScopeGuard([&] { std::filesystem::remove_all((root + "/caf\xe9").toStdString()); });
    if (drive.startsWith('/'))
        QVERIFY(std::filesystem::is_directory(drive.toStdString())
                || std::filesystem::create_directories(drive.toStdString()));
    QVERIFY(layOut(root, drive.startsWith('/') ? drive : root + "/drive_c", steps));
    said.replace(u"ROOT"_s, setup.path());

    qputenv("PATH", root + "/bin");
    qputenv("HINTRO_DRIVE_C", drive);
    takeStartEnvironment();
    const DriveFolder driveFolder = driveFolderFrom(process::takeStartState(), startFolder());   // as the start took it
    QDir::setCurrent(m_folder);
    if (withholds(steps))
        QVERIFY(becomeUnprivileged(root));

    const auto checked = checkStart(commandLine);
    if (kind == Refusal::ViewerFailed) {
        QVERIFY2(std::holds_alternative<ToStart>(checked), "the checks refused before the start was tried");
    } else {
        QVERIFY2(std::holds_alternative<Refusal>(checked), "the checks let it start");
        QCOMPARE(std::get<Refusal>(checked).kind, kind);
    }
    // --list and the desktop's search find a refused document refused, in the same words.
    const DocumentFile file = documentFile(driveFolder, { commandLine.section(u' ', 0, 0), commandLine.section(u' ', 1) });
    if (kind < Refusal::ViewerLinkToNothing) {
        QCOMPARE(file.presence, DocumentFile::Refused);
        QCOMPARE(file.refusal, said);
    } else {
        QVERIFY2(file.presence != DocumentFile::Refused, qPrintable(file.refusal));
    }
    const Started started = tryStart(commandLine);
    QCOMPARE(started.refusal, said);
    QCOMPARE(started.task, 0);

    MessageBoxAnswer answer(Qt::Key_Return);
    QCOMPARE(startProgram(commandLine, kNormalWindow), 0);
    QVERIFY(answer.answered());
    QCOMPARE(answer.text, said);
    QCOMPARE(answer.buttons, QStringList{ u"OK"_s });
    for (const char *viewer : { "notepad.exe", "xdg-open" })
        QCOMPARE(shimRecord(setup.viewerFolder() + u'/' + QLatin1String(viewer)).pid, 0);
}

void tst_Refusals::presence_data()
{
    QTest::addColumn<QList<QByteArray>>("steps");
    QTest::addColumn<DocumentFile::Presence>("presence");
    QTest::addColumn<QByteArray>("path");          // where the document is found or looked for
    QTest::addColumn<QString>("refusal");
    const QByteArray vocab = "ROOT/drive_c/hintro/vocab.txt";
    QTest::newRow("present") << QList<QByteArray>{ "f hintro/vocab.txt" } << DocumentFile::Present << vocab << QString();
    QTest::newRow("in capitals, below a drive folder that may be passed but not read")
        << QList<QByteArray>{ "f hintro/VOCAB.TXT", "p ROOT/drive_c" } << DocumentFile::Present
        << QByteArray("ROOT/drive_c/hintro/VOCAB.TXT") << QString();
    QTest::newRow("missing from a folder that may be passed but not read")
        << QList<QByteArray>{ "d hintro", "p hintro" } << DocumentFile::Missing << vocab << QString();
    QTest::newRow("in a drive folder that may not be entered")
        << QList<QByteArray>{ "f hintro/vocab.txt", "x ROOT/drive_c" } << DocumentFile::Refused << vocab
        << kOpenVocab + u"the folder ROOT/drive_c cannot be entered: Permission denied."_s;
}

// What --list and the desktop's search tell of a document: there, not there, or refused with
// the reason, as the user who runs them finds it.
void tst_Refusals::presence()
{
    QFETCH(QList<QByteArray>, steps);
    QFETCH(DocumentFile::Presence, presence);
    QFETCH(QByteArray, path);
    QFETCH(QString, refusal);
    ChildSetup setup;
    const auto givenBack = givingBack();
    const QByteArray root = QFile::encodeName(setup.path());
    const QByteArray drive = root + "/drive_c";
    QVERIFY(layOut(root, drive, steps));
    QVERIFY(becomeUnprivileged(root));

    const QList<DocumentFile> files = documentFiles({ drive, {} }, { { u"notepad.exe"_s, uR"(c:\hintro\vocab.txt)"_s } });
    QCOMPARE(files.size(), 1);
    QCOMPARE(files[0].presence, presence);
    QCOMPARE(files[0].path, path.replace("ROOT", root));
    QCOMPARE(files[0].refusal, refusal.replace(u"ROOT"_s, setup.path()));
}

QTEST_MAIN(tst_Refusals)
#include "tst_refusals.moc"
