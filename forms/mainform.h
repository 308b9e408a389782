// The main window: titles chosen by system, documents opened, the menu and the exit question.
#pragma once

#include "catalogue.h"
#include "controls.h"
#include "form.h"

// The title the window starts on: its system shown and the title selected, in view and with the
// focus, as if the user had picked the system from the Select menu and clicked the title.
// Set before the program runs; the window starts as always where it is never set.
void startOnTitle(const OfferedTitle &title);

class Mainform : public Form
{
    Q_OBJECT
public:
    Mainform();

protected:
    void load() override;

private:
    // One handler per user action.
    void pickSystemInDropDown();
    void openSelectedTitle();
    void openVocabulary();
    void showAbout();
    void askExit();

    void showSystem(const char *system, TitleKeys titles);
    void showTitle(const OfferedTitle &title);

    PictureBox *Picture1;
    Image *Exit;
    Image *Image3;
    DropDown *Combo1;
    Image *Image2;
    Label *lblSystem;
    ListBox *ListGames;
    Button *Command1;
    MenuItem *mnuAbout;
    MenuItem *mnuExit;                  // the system items are made and wired from their table
};
