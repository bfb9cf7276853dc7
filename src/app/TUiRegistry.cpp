/*
 * Stores the records the UI registers, looks them up by tool, kind or help context, and passes
 * their factories on to the dialog and result window services. The registry is filled once, on the
 * first call of Instance. Test records are kept apart and searched before the program's own, so
 * removing them brings the program's answers back.
 */
#include "app/TUiRegistry.h"

#include "project/TMapTools.h"

TUiRegistry& TUiRegistry::Instance()
{
    // RegisterUiKinds must work on the reference it is given: calling Instance from there would
    // re-enter this unfinished initialisation.
    static TUiRegistry registry = [] {
        TUiRegistry filled;
        RegisterUiKinds(filled);
        return filled;
    }();
    return registry;
}

// The returned reference holds only until the next RegisterTool, which may reallocate the vector,
// so chain InDrawMenu and Measures at once.
TToolUiRecord& TUiRegistry::RegisterTool(TToolUiRecord record)
{
    if (*record.Name == '\0')
        if (const TMapToolInfo* info = FindMapTool(ToolCode(record.Tool)))
            record.Name = info->PaletteName;
    ToolRecords.push_back(record);
    return ToolRecords.back();
}

int TUiRegistry::ToolHelpContext(uint8_t tool) const
{
    for (const auto* records : {&TestToolRecords, &ToolRecords})
        for (const TToolUiRecord& record : *records)
            if (record.Tool == tool && record.Tool != TMapTool::None)
                return record.HelpContext;
    return 1000;
}

const TToolUiRecord* TUiRegistry::FindTool(TMapTool tool) const
{
    for (const TToolUiRecord& record : TestToolRecords)
        if (record.Tool == tool)
            return &record;
    const TToolUiRecord* found = nullptr;
    // No early return: the last registration of a tool wins here, while ToolHelpContext takes the
    // first.
    for (const TToolUiRecord& record : ToolRecords)
        if (record.Tool == tool)
            found = &record;
    return found;
}

std::string TUiRegistry::ContextHelpPage(int context) const
{
    // A record with the context but no page is passed over, so a button with context 1000 and no
    // page does not hide a later record that has one.
    for (const auto* records : {&TestToolRecords, &ToolRecords})
        for (const TToolUiRecord& record : *records)
            if (record.HelpContext == context && *record.HelpPage != '\0')
                return record.HelpPage;
    return {};
}

void TUiRegistry::RegisterKind(TKindUiRecord record)
{
    const uint8_t kind = KindCode(record.Kind);
    KindRecords[kind] = std::move(record);
}

const TKindUiRecord* TUiRegistry::FindKind(uint8_t kind) const
{
    if (auto test = TestKindRecords.find(kind); test != TestKindRecords.end())
        return &test->second;
    auto found = KindRecords.find(kind);
    return found != KindRecords.end() ? &found->second : nullptr;
}

void TUiRegistry::InstallDialogs(DialogService& service) const
{
    for (const auto* records : {&KindRecords, &TestKindRecords})
        for (const auto& [kind, record] : *records)
            if (record.Dialog)
                service.Register(record.FormName, record.Dialog);
    for (const auto& [name, question] : QuestionRecords)
        service.RegisterQuestion(name, question);
    for (const auto& [name, factory] : ObjectFormRecords)
        service.Register(name, factory);
}

void TUiRegistry::InstallResultWindows(ResultWindowService& service) const
{
    for (const auto& [windowClass, factory] : ResultWindowRecords)
        service.Register(windowClass, factory);
}

void TUiRegistry::RegisterTestKind(TKindUiRecord record)
{
    const uint8_t kind = KindCode(record.Kind);
    TestKindRecords[kind] = std::move(record);
}

void TUiRegistry::RemoveTestKind(uint8_t kind)
{
    TestKindRecords.erase(kind);
}

void TUiRegistry::RemoveTestTool(TMapTool tool)
{
    std::erase_if(TestToolRecords, [tool](const TToolUiRecord& record) { return record.Tool == tool; });
}
