#pragma once
// A question is asked under the normal cursor. The program shows its busy cursor while it works (a project
// being read, a long command), and an object may ask the person something in the middle of that work (a
// data file gone missing); the person is expected to act then, so the arrow comes back for the question and
// the busy cursor with its answer. The prompter and the dialog service hold one of these around every
// question they show.
class TAskingCursor
{
public:
    TAskingCursor();
    ~TAskingCursor();
    TAskingCursor(const TAskingCursor&) = delete;
    TAskingCursor& operator=(const TAskingCursor&) = delete;

private:
    bool Pushed = false;
};
