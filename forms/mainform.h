// The main window: titles chosen by system, documents opened, the menu and the exit question.
#pragma once

#include "catalogue.h"
#include "controls.h"
#include "form.h"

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
