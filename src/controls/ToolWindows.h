#pragma once
// The result and tool windows (a plot's results, the chart, the camera's images, the object list, the
// overview, the magnifying glass, the file viewers) belong to the program's main window: each is a tool
// window of it, kept above it and minimised with it, and never kept above every window, so that a modal
// dialog opened meanwhile comes above it with its buttons and the help window can be brought over it.
// A window of a dialog (a file viewer opened from it) is a tool window of that dialog, which lets it take
// input while the dialog is up; so is a result window shown while a modal dialog runs, until that dialog
// closes (LendToModalDialog).
#include <Qt>

class QWidget;

// The main window the tool windows made from now on belong to: set by the main window when it is made,
// null again when it goes. Without one (a batch run) a tool window is a window of its own.
void SetToolWindowOwner(QWidget* mainWindow);
QWidget* ToolWindowOwner();

// Makes the window a tool window of the owner (null: the main window), with the extra flags (a frameless
// one), never on top of everything. Its place and size and whether it shows stay as they were.
void MakeToolWindow(QWidget& window, QWidget* owner = nullptr, Qt::WindowFlags extra = {});

// Shown while a modal dialog runs (a plot dialog's "View Plot"), the window would take no input until the
// dialog closed: it becomes a tool window of that dialog, and when the dialog closes it goes back to the
// window it belonged to before (the main window, or an outer dialog still up), in place and shown as it
// was. Nothing is done without a modal dialog, or when the window is that dialog or one of its own.
void LendToModalDialog(QWidget& window);
