#pragma once
// Small test objects and a fixture with a fresh headless project.
#include "mapobjects/TMoveableMapObject.h"
#include "mapobjects/TObjectList.h"
#include "platform/TMessageQueue.h"
#include "platform/Prompter.h"
#include "platform/ShellView.h"
#include "project/TProject.h"
#include "project/TSession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vortisan::test {

// One ObjectChanged call as a receiver saw it.
struct TChangeSeen
{
    const TMapObject* Receiver;
    const TMapObject* Sender;
    uint8_t Code;
};

// A plain moveable object of a kind no production class uses. It records every change it receives in
// a shared log, and can run an action from its ObjectChanged (to create or delete objects meanwhile).
class TTestObject : public TMoveableMapObject
{
public:
    static constexpr uint8_t TestKind = 200;

    TTestObject(TProject* project, TPoint position, const std::string& baseName = "Sensor", int8_t layer = -1,
                bool unique = true, uint8_t kind = TestKind)
        : TMoveableMapObject(project, position)
    {
        Kind = kind;
        Layer = layer;
        BaseName = baseName;
        Name = unique ? UniqueObjectName(baseName) : baseName;
        AddToProject(true);
    }
    TTestObject(const TTestObject& source) : TMoveableMapObject(source) { AddToProject(false); }
    TTestObject(TProject* project, TProjectStream& stream) : TMoveableMapObject(project, stream)
    {
        AddLoadedToProject();
    }

    void DefineChannels() override
    {
        DataBus->AddChannel(0, "Input (m/s)", true);
        DataBus->AddChannel(2, "Output", true);
    }
    ~TTestObject() override
    {
        if (OnDestroy)
            OnDestroy(this);
    }
    void ObjectChanged(TMapObject* sender, uint8_t code) override
    {
        if (Log != nullptr)
            Log->push_back(TChangeSeen{this, sender, code});
        if (OnChange)
            OnChange(sender, code);
    }
    std::string GetDisplayName() const override { return DisplayName.empty() ? Name : DisplayName; }

    std::vector<TChangeSeen>* Log = nullptr;
    std::function<void(TMapObject*, uint8_t)> OnChange;
    std::function<void(TTestObject*)> OnDestroy;
    std::string DisplayName;
};

// A copyable object: it clones itself and places a pasted copy at the pointer's offset.
class TCopyableTestObject : public TTestObject
{
public:
    TCopyableTestObject(TProject* project, TPoint position) : TTestObject(project, position, "Source")
    {
        Copyable = true;
    }
    TCopyableTestObject(const TCopyableTestObject& source) : TTestObject(source) {}
    TMapObject* Clone() const override { return new TCopyableTestObject(*this); }
    void HandleProjectMessage(TMessage& message) override
    {
        TTestObject::HandleProjectMessage(message);
        if (message.Msg == WM_USER_ATTACH_PASTED && message.Data != nullptr) {
            const TPoint corner = *static_cast<const TPoint*>(message.Data);
            Pasted = true;
            SetPosition(Position.x - corner.x + 10, Position.y - corner.y + 10);
        }
    }
    bool Pasted = false;
};

// Every object of the project's list that is a T, in the list's order.
template <class T> std::vector<T*> ObjectsOf()
{
    std::vector<T*> found;
    for (TMapObject* object : MapObjectList().Items())
        if (auto* each = dynamic_cast<T*>(object))
            found.push_back(each);
    return found;
}

// The selected objects, in list order.
inline std::vector<TMapObject*> SelectedObjects()
{
    std::vector<TMapObject*> selected;
    for (TMapObject* object : MapObjectList().Items())
        if (object->Selected)
            selected.push_back(object);
    return selected;
}

// A fresh project with a headless view and prompter for each test.
class ProjectFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Session().Reset();
        Project = std::make_unique<TProject>(640, 480);
    }
    void TearDown() override
    {
        Project.reset();
        Session().Reset();
    }
    TObjectList& List() { return MapObjectList(); }
    int CountOfKind(uint8_t kind) const
    {
        int n = 0;
        for (const TMapObject* object : MapObjectList().Items())
            n += object->Kind == kind ? 1 : 0;
        return n;
    }

    HeadlessShellView View;
    ShellViewScope ViewScope{View};
    HeadlessPrompter Prompts;
    PrompterScope PromptScope{Prompts};
    std::unique_ptr<TProject> Project;
};

} // namespace vortisan::test
