#pragma once
// The keys of a window's menu bar belong to the window while it is active. Alt and the underlined letter
// of one of its menus opens that menu at the first press, ahead of anything else the same letter names:
// a tab of the main window's tool palette (" &Edit" beside "&Edit"), or, in a tool window, the menus and
// tabs of the main window, whose keys Qt keeps working over its tool windows. A letter the active window's
// menus lack goes, in a tool window, to its owner's menus before its owner's tabs, and otherwise on as
// before. F10 opens the window's first menu, unless an enabled command of the window (or of its owner,
// for a tool window) has F10 for its key (Rewind): then the command has it.
//
// Collaborators: every window with a menu bar calls AnswerMenuLetters on its bar once it is built; one
// event filter on the application serves them all (it sees the key before Qt's shortcuts do).
class QMenuBar;

void AnswerMenuLetters(QMenuBar& bar);
