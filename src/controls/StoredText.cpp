/*
 * Refuses a typed text that Latin-1 cannot hold: the message names the characters, then the focus
 * goes to the control for correction.
 */
#include "controls/StoredText.h"

#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "platform/Prompter.h"

#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

std::string UnstorableTextMessage(const QString& text)
{
    return "The text \"" + text.toStdString() +
        "\" holds characters that a project file cannot store: " + CharactersBeyondLatin1(text.toStdString()) +
        "\nPlease type it without them.";
}

bool RefusedAsUnstorable(QWidget* control, const QString& text)
{
    if (CharactersBeyondLatin1(text.toStdString()).empty())
        return false;
    CurrentPrompter().MessageBox(UnstorableTextMessage(text), PlainMessageCaption, Prompter::Buttons::OK,
                                 Prompter::Icon::Warning);
    // Without a control the text is refused all the same; there is only nothing to focus.
    if (control == nullptr)
        return true;
    // The pages that hold the control come to the front, so that the focus lands where it is seen.
    for (QWidget* page = control; page->parentWidget() != nullptr; page = page->parentWidget())
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget())) {
            // A tab widget keeps its pages in a stack of its own; choosing the page through the
            // tab widget keeps the tab bar in step.
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()))
                tabs->setCurrentWidget(page);
            else
                stack->setCurrentWidget(page);
        }
    control->setFocus(Qt::OtherFocusReason);
    return true;
}
