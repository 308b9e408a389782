// Where forms and their controls stand: places and sizes in twips, tab order, the screen's edges.
#pragma once

#include "layout.h"

#include <QMargins>
#include <span>

class QMainWindow;
class QWidget;

// Places and sizes the controls of `form` from its layout table and sets their tab order;
// the first in that order takes the focus when the form first becomes active.
void placeControls(QWidget *form, QWidget *client, std::span<const Placement> layout);

// Gives the window its fixed place and size: `place` is its client area, below the menu bar,
// which is fitted to that width. A window that would lie partly off the screen moves just
// enough to fit, counting the frame its window manager is likely to give it.
void placeWindow(QMainWindow *window, const WindowPlacement &place);

// Once the window manager has framed the shown window, its frame must fit on the screen too.
// The frame comes a moment after the show, with no event of its own, so it is looked for a few
// times over the first seconds; a later show looks afresh until it has been found.
void watchForFrame(QWidget *window);

// Makes `window` a dialog of `owner` to window managers and compositors alike: the dialog type,
// and `owner` as its transient owner (WM_TRANSIENT_FOR on X11, the parent of its toplevel on
// Wayland), so that it stands in front of its owner with no minimise or maximise button. With
// no owner it is a window of its own: a dialog that names no owner is taken by X11 window
// managers to belong to the program's hidden leader window. An owner that a window manager
// minimised along with the dialog comes back as it was when the dialog goes away.
void belongTo(QWidget *window, QWidget *owner);

// Centres the window over `owner`, frames included, and keeps it on the owner's screen.
void centreOver(QWidget *window, const QWidget *owner);

// Moves the window just enough that it lies, with `frame` around it, within the available area
// of its screen; a window larger than that area keeps its top left corner in it.
void keepOnScreen(QWidget *window, const QMargins &frame);
