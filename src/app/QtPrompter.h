#pragma once
// The prompter of the user interface: message boxes and file dialogs shown to the person, with the
// caption its caller gives.
#include "platform/Prompter.h"

#include <QString>
#include <QStringList>

class QWidget;

class QtPrompter : public Prompter
{
public:
    int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;
    bool OpenFileName(TFileQuestion& question) override;
    bool SaveFileName(TFileQuestion& question) override;

    // "Description|*.a;*.b|Other|*.*" as Qt's name filters ("Description (*.a *.b)").
    static QStringList NameFilters(const std::string& filter);

private:
    bool AskFileName(TFileQuestion& question, bool save);
};
