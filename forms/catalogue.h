// The title catalogue and the document table: each system's titles, and each title's document.
#pragma once

#include <QList>
#include <QString>

#include <span>

using TitleKeys = std::span<const char *const>;

// A system as the Select menu or the drop-down offers it, and the titles it lists.
struct SystemChoice {
    const char *item;                               // menu item; nullptr for a drop-down text
    const char *caption;
    const char *system;                             // nullptr: shown, does nothing
    TitleKeys titles;                               // in the order added; the list box sorts
};

std::span<const SystemChoice> selectMenu();         // top to bottom
std::span<const SystemChoice> dropDown();           // the drop-down's entries, in the order added
std::span<const SystemChoice> dropDownOthers();     // texts its click also knows, though no entry carries them
TitleKeys startTitles();                            // the list at start, under the label's own caption

// A row of the document table: the command line that opens a title's document is its two
// halves, "PROGRAM PATH", as program start takes it.
struct Document {
    const char *title;                              // compared whole and exactly: case and spaces count
    const char *program;                            // the viewer, by its bare name: "notepad.exe"
    const char *path;                               // the document's DOS path: "c:\hintro\NAME.EXT"
};
std::span<const Document> documents();              // the table, in its order

struct OfferedTitle {
    QString system;
    QString key;                                    // exactly as the list holds it ("Doom ")
};
// The titles the window offers: systems in the Select menu's order, each system's titles in
// the order its list shows them. A system the menu and the drop-down both list offers every
// title either lists for it.
const QList<OfferedTitle> &offeredTitles();
// A title as the command line and the desktop's search show it: its key without the trailing
// space that tells two systems' titles apart ("Doom " is shown "Doom", its system tells them apart).
QString shownTitle(const OfferedTitle &title);

const Document *documentOf(const QString &key);     // the row whose key is exactly key; nullptr for none
QString commandLineOf(const Document &document);    // "PROGRAM PATH"
QString commandLineOf(const QString &key);          // that of the row whose key is exactly key; "" for none
const Document &vocabulary();                       // the book's document, with no title
QString vocabularyCommandLine();
