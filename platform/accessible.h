// What assistive tools (screen readers over the accessibility bus) read of the forms and controls.
#pragma once

#include <span>

class QWidget;

// A control's name and description as a screen reader reads them out.
struct AccessibleText {
    const char *control;                // the control's name
    const char *name;                   // nullptr: its own caption
    const char *description;            // nullptr: none
};

// Names and describes the controls of `form`.
void describeControls(QWidget *form, std::span<const AccessibleText> texts);
// `label`'s caption is read with `control`, as its label.
void labelControl(QWidget *label, QWidget *control);

// Makes the run-time's own accessible roles and actions known to Qt, before any control is
// read; the program's start calls it, and it does its work once.
void installAccessibility();
