#pragma once
// The main window shown offscreen with its first project, for the tests of the tool windows (the
// information panel, the object list, the magnifying glass and the map overview): boxes on the map,
// objects that write chosen summary lines or open a registered dialog, and mouse events sent to any
// widget through the event loop.
#include "MainFormFixture.h"

#include "app/TProjectView.h"
#include "mapobjects/TStringList.h"
#include "platform/DialogService.h"
#include "project/MapToolFixtures.h"

#include <QApplication>
#include <QMouseEvent>

#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

// A box that writes the lines it is given (text and style) instead of the standard summary.
class TSummaryBox : public TBoxObject
{
public:
    TSummaryBox(TProject* project, TPoint at, const std::string& name) : TBoxObject(project, at, name) {}
    void WriteSummary(TStringList& list) const override
    {
        for (const auto& [text, style] : Lines)
            list.Add(text, style);
    }
    std::vector<std::pair<std::string, int>> Lines;
};

// A box whose property dialog is the form "TTestBoxForm" of the dialog service.
class TDialogBox : public TBoxObject
{
public:
    using TBoxObject::TBoxObject;
    void ShowPropertiesDialog(bool flag) override { CurrentDialogService().Execute("TTestBoxForm", *this, flag); }
};

class ToolWindowFixture : public MainFormFixture
{
protected:
    void SetUp() override
    {
        MainFormFixture::SetUp();
        Form->FormActivate();
        Form->show();
        Settle();
        ASSERT_NE(Form->GetProject(), nullptr);
    }
    using MainFormFixture::Click;
    TProject& Project() const { return *Form->GetProject(); }
    TProjectView& View() const { return *Form->ProjectView(); }
    // Lets the event loop run: posted events, layouts, deferred deletions and the project's messages.
    void Settle() const
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            Form->GetProject()->ProcessMessages();
        }
    }
    TBoxObject* Box(TPoint at, const std::string& name) const { return new TBoxObject(&Project(), at, name); }

    // A mouse event at a point of the widget, with its global position.
    static void Mouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, modifiers);
        QApplication::sendEvent(widget, &event);
    }
    static void Press(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(widget, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
    }
    static void Release(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Mouse(widget, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    static void Click(QWidget* widget, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        Press(widget, at, modifiers);
        Release(widget, at, modifiers);
    }
    // Press, a move with the button held, release; `to` in the widget's coordinates at the press.
    static void Drag(QWidget* widget, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint globalFrom = widget->mapToGlobal(from);
        const QPoint globalTo = globalFrom + (to - from);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(globalFrom), Qt::LeftButton, Qt::LeftButton,
                          modifiers);
        QApplication::sendEvent(widget, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(globalTo), Qt::NoButton, Qt::LeftButton, modifiers);
        QApplication::sendEvent(widget, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(globalTo), Qt::LeftButton, Qt::NoButton,
                            modifiers);
        QApplication::sendEvent(widget, &release);
    }
};

} // namespace vortisan::test
