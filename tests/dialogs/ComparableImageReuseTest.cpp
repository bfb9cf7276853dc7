// A dialog tells at Cancel whether the project, unchanged at opening, would now save otherwise. The
// objects it never touches are not written for that at every dialog: once for an unchanged project,
// and again only after something changed. What changed between two dialogs, or elsewhere while one is
// open, still counts: the mark follows the bytes.
#include "DialogFixtures.h"
#include "SavedBytes.h"

#include "dialogs/TLocationLabelDataForm.h"
#include "mapobjects/TLocationLabel.h"

#include <functional>
#include <string>

using namespace vortisan::test;

namespace comparable_image_reuse {

// A label that counts how often it is written.
class TCountedLabel : public TLocationLabel
{
public:
    using TLocationLabel::TLocationLabel;
    void Write(TProjectStream& stream) const override
    {
        ++Writes;
        TLocationLabel::Write(stream);
    }
    mutable int Writes = 0;
};

// The label's dialog: the label moved by a typed X, and the move put back by Escape.
void MoveAndEscape(TLocationLabel* label, const std::function<void()>& meanwhile = {})
{
    TLocationLabelDataForm form(nullptr, label);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    EnterInto(&form, "XNE", QStringLiteral("12.5"));
    if (meanwhile)
        meanwhile();
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

void OpenAndEscape(TLocationLabel* label)
{
    TLocationLabelDataForm form(nullptr, label);
    form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::keyClick(&form, Qt::Key_Escape);
}

// What is done between a first dialog and a second, and then saved.
struct TBetween
{
    const char* Name;
    std::function<void(TProject*, TLocationLabel* other)> Do;
};

} // namespace comparable_image_reuse

namespace {

using comparable_image_reuse::TCountedLabel;

class ComparableImageReuseTest : public DialogFixture
{
protected:
    void AsSaved()
    {
        Project->ProcessMessages();
        Project->SetModified(false);
    }
};

TEST_F(ComparableImageReuseTest, DialogsOnAnUnchangedProjectWriteAnObjectTheyNeverTouchOnceInAll)
{
    auto* untouched = new TCountedLabel(Project.get(), TPoint{400, 300});
    auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
    AsSaved();
    untouched->Writes = 0;
    for (int dialog = 0; dialog < 3; ++dialog)
        comparable_image_reuse::OpenAndEscape(label);
    EXPECT_FALSE(Project->IsModified());
    EXPECT_LE(untouched->Writes, 1) << "three dialogs that changed nothing";
    // A move put back writes the project again at the close, once.
    untouched->Writes = 0;
    comparable_image_reuse::MoveAndEscape(label);
    EXPECT_FALSE(Project->IsModified());
    EXPECT_LE(untouched->Writes, 1) << "a move put back";
}

TEST_F(ComparableImageReuseTest, WhatChangedBetweenTwoDialogsOrElsewhereDuringOneIsSeenAtTheClose)
{
    using comparable_image_reuse::TBetween;
    const std::vector<TBetween> rows = {
        {"nothing", [](TProject*, TLocationLabel*) {}},
        {"another label moved", [](TProject*, TLocationLabel* other) { other->SetPosition(333, 222); }},
        {"a label added", [](TProject* project, TLocationLabel*) { new TLocationLabel(project, TPoint{50, 60}); }},
        {"another label deleted",
         [](TProject* project, TLocationLabel* other) {
             project->DeleteObject(other, true);
             project->ProcessMessages();
         }},
    };
    for (const TBetween& row : rows) {
        SCOPED_TRACE(std::string("between the dialogs: ") + row.Name + ", then saved");
        auto* label = new TLocationLabel(Project.get(), TPoint{100, 100});
        auto* other = new TLocationLabel(Project.get(), TPoint{200, 100});
        AsSaved();
        comparable_image_reuse::OpenAndEscape(label);
        ASSERT_FALSE(Project->IsModified());
        row.Do(Project.get(), other);
        AsSaved();
        const std::string before = SavedBytes(*Project);
        comparable_image_reuse::MoveAndEscape(label);
        EXPECT_FALSE(Project->IsModified()) << "the move was put back";
        const std::string after = SavedBytes(*Project);
        EXPECT_TRUE(after == before) << BytesDifference(before, after);

        // Another object changed while the dialog is open is kept after Escape, and marks the project.
        auto* third = new TLocationLabel(Project.get(), TPoint{300, 100});
        AsSaved();
        comparable_image_reuse::OpenAndEscape(label);
        comparable_image_reuse::MoveAndEscape(label, [third] { third->SetPosition(310, 140); });
        EXPECT_TRUE(Project->IsModified()) << "a label moved elsewhere during the dialog";
        Project->DeleteObject(label, true);
        Project->DeleteObject(third, true);
        Project->ProcessMessages();
    }
}

} // namespace
