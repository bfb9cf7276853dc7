// The signal generator's dialog: the keypad composes at the end of the equation, the domain entries
// keep each other consistent, an equation or domain that fails its test is shown and keeps OK open, the
// preview stays bounded, and connections act at once while the rest waits for OK.
#include "ChannelTreeNodes.h"
#include "DialogFixtures.h"

#include "devices/TSignalGenerator.h"
#include "dialogs/TChannelTreeModel.h"
#include "dialogs/TEquationForm.h"
#include "mapobjects/DataBusFixtures.h"

#include <QCheckBox>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineSeries>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>

#include <muParser.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace vortisan::test;

namespace {

class TEquationFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        Receiver = new TProbe(Project.get(), "Receiver",
                              {TChannelSpec{ChannelMode::Input, "In 1", false}, TChannelSpec{ChannelMode::Input, "In 2", false}});
        Generator = new TSignalGenerator(Project.get(), TPoint{100, 100});
    }
    std::unique_ptr<TEquationForm> Open(int page = 1)
    {
        Generator->DialogPage = page;
        auto form = std::make_unique<TEquationForm>(nullptr, Generator);
        Show(form.get());
        return form;
    }
    QModelIndex Offered(TEquationForm* form, const TDataChannel* channel) const
    {
        TChannelTreeModel* model = form->DataModel;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->rowCount(model->index(r, 0)); ++c)
                if (TChannelTreeModel::ChannelAt(model->index(c, 0, model->index(r, 0))) == channel)
                    return model->index(c, 0, model->index(r, 0));
        return {};
    }
    QModelIndex ObjectNode(TEquationForm* form, const TMapObject* object) const
    {
        return ObjectNodeOf(*form->DataModel, object);
    }
    TDataChannel* In(int i) const { return Receiver->GetDataBus().GetChannel(i); }
    // Sets the domain entries one after another as the user commits them.
    static void Domain(TEquationForm* form, const char* name, const char* value) { Enter(form, name, QString::fromLatin1(value)); }

    TProbe* Receiver = nullptr;
    TSignalGenerator* Generator = nullptr;
};

TEST_F(TEquationFormTest, KeysAppendAtTheEndOfTheEquation)
{
    struct Case
    {
        const char* Start;
        std::vector<const char*> Keys;
        const char* Expected;
    };
    const Case cases[] = {
        // The caret is put at the start first: the key still appends at the end.
        {"1+", {"SpeedButton15"}, "1+x"},
        {"", {"SpeedButton2", "SpeedButton13", "SpeedButton14", "PowerSB", "PiSB"}, "9.0^Pi"},
        // "arc" stays down until clicked again; the logarithms never take its "a".
        {"", {"InvSB", "SineSB", "Log2SB", "CosSB", "InvSB", "TanSB"}, "asin(log2(acos(tan("},
        {"", {"BackSpaceSB"}, ""},
        {"x+1", {"BackSpaceSB", "SpaceSB", "AbsSB"}, "x+ abs("},
        {"x", {"ClearSB", "SqrtSB", "RintSB"}, "sqrt(rint("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        auto form = Open();
        form->Edit->setText(QString::fromLatin1(c.Start));
        form->Edit->setCursorPosition(0);
        for (const char* key : c.Keys)
            Press(form.get(), key);
        EXPECT_EQ(form->Edit->text(), QString::fromLatin1(c.Expected));
    }
}

// Changing Xo, N or dx keeps dx and moves Xf; changing Xf keeps N and recomputes dx; 0 points become 10.
TEST_F(TEquationFormTest, TheDomainEntriesKeepEachOtherConsistent)
{
    auto form = Open();
    Domain(form.get(), "NNE", "0");
    EXPECT_EQ(form->NNE->GetValue(), 10);

    // Xo = 0, dx = 0.1, N = 11: Xf = 0 + 0.1 x 10 = 1, and a period has 11 points.
    Domain(form.get(), "XoNE", "0");
    Domain(form.get(), "DxNE", "0.1");
    Domain(form.get(), "NNE", "11");
    EXPECT_NEAR(form->XfNE->GetValue(), 1.0, 1e-12);
    form->Edit->setText(QStringLiteral("x"));
    Press(form.get(), "EnterSB");
    EXPECT_EQ(form->Series1->count(), 11);

    // Xf = 2 with N = 11: dx = (2 - 0) / 10 = 0.2.
    Domain(form.get(), "XfNE", "2");
    EXPECT_NEAR(form->DxNE->GetValue(), 0.2, 1e-12);

    // One point and a new Xf: dx = 0, which the test refuses until dx or N changes.
    Domain(form.get(), "NNE", "1");
    Domain(form.get(), "XfNE", "5");
    EXPECT_EQ(form->DxNE->GetValue(), 0.0);
    EXPECT_FALSE(form->MessagePanel->isHidden());
    EXPECT_EQ(form->MessagePanel->text(), TEquationForm::DomainMessage);
}

TEST_F(TEquationFormTest, ThePreviewDrawsTheRepetitionsSideBySideAndStaysBounded)
{
    Generator->SetStart(0.0);
    Generator->SetIncrement(0.1);
    Generator->SetEnd(1.0);
    Generator->SetPointCount(11);
    Generator->SetEquation("x");
    auto form = Open(2);
    Domain(form.get(), "RepetitionsNE", "3");
    // Three periods of 11 points, each shifted by Xf - Xo = 1: x from 0 to 3.
    ASSERT_EQ(form->Series1->count(), 33);
    EXPECT_DOUBLE_EQ(form->Series1->at(0).x(), 0.0);
    EXPECT_NEAR(form->Series1->at(32).x(), 3.0, 1e-12);
    EXPECT_NEAR(form->Series1->at(11).y(), 0.0, 1e-12);
    Press(form.get(), "PeriodRB");
    EXPECT_EQ(form->Series1->count(), 11);
    Press(form.get(), "DomainRB");
    Domain(form.get(), "RepetitionsNE", "1000000");
    EXPECT_EQ(form->Series1->count(), TSignalGenerator::MaxPlotPoints);
}

TEST_F(TEquationFormTest, AFailedTestShowsWhyAndKeepsOkOpen)
{
    // What the parser itself says of the equation, independently of the dialog.
    double x = 0.0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    std::string message;
    int position = -1;
    try {
        parser.SetExpr("sin(x");
        parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        message = error.GetMsg();
        position = static_cast<int>(error.GetPos());
    }
    ASSERT_FALSE(message.empty());

    auto form = Open();
    form->Edit->setText(QStringLiteral("sin(x"));
    QTest::keyClick(form->Edit, Qt::Key_Return);
    EXPECT_FALSE(form->MessagePanel->isHidden());
    EXPECT_EQ(form->MessagePanel->text().toStdString(), " " + message);
    // The parser's position, as far as the text reaches.
    EXPECT_EQ(form->Edit->cursorPosition(), std::min(position, 5));
    Press(form.get(), "OKButton");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Generator->Equation, TSignalGenerator::DefaultEquation);

    // Typing hides the message; a negative dx is a domain fault, not the parser's.
    form->Edit->setText(QStringLiteral("x"));
    EXPECT_TRUE(form->MessagePanel->isHidden());
    Domain(form.get(), "XoNE", "0");
    Domain(form.get(), "DxNE", "-0.1");
    EXPECT_EQ(form->MessagePanel->text(), TEquationForm::DomainMessage);
    Press(form.get(), "OKButton");
    EXPECT_TRUE(form->isVisible());
    Press(form.get(), "CancelButton");
    EXPECT_FALSE(form->isVisible());
}

// A connection fills the tree again: the objects the person opened stay open and the others closed, and
// the channel that took the used one's place in the same object is current.
TEST_F(TEquationFormTest, AConnectionLeavesTheTreeAsThePersonHadIt)
{
    auto* other = new TProbe(Project.get(), "Zulu", {TChannelSpec{ChannelMode::Input, "Z 1", false}});
    auto form = Open(0);
    form->TV->expand(ObjectNode(form.get(), Receiver));
    form->TV->setCurrentIndex(Offered(form.get(), In(1)));
    QMimeData data;
    data.setData(TChannelTreeModel::ChannelMimeType, QByteArray::number(In(1)->Id));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->CCB, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->CCB, &drop);
    QTest::qWait(10);
    EXPECT_EQ(form->CCB->currentText(), QStringLiteral("Receiver: In 2"));
    EXPECT_TRUE(form->TV->isExpanded(ObjectNode(form.get(), Receiver)));
    EXPECT_FALSE(form->TV->isExpanded(ObjectNode(form.get(), other)));
    EXPECT_EQ(form->TV->currentIndex(), Offered(form.get(), In(0)));
    Press(form.get(), "CancelButton");
}

TEST_F(TEquationFormTest, ConnectionsAndChartOptionsOutlastCancelWhileTheRestWaitsForOk)
{
    const std::string name = Generator->Name;
    const double start = Generator->Start;
    auto form = Open(0);
    EXPECT_EQ(form->CCB->currentText().toStdString(), TSignalGenerator::NotConnectedText);
    EXPECT_FALSE(form->DisconnectButton->isEnabled());

    // A double click on a channel connects it at once.
    form->TV->expandAll();
    QTest::qWait(10);
    const QRect first = form->TV->visualRect(Offered(form.get(), In(0)));
    ASSERT_FALSE(first.isEmpty());
    QTest::mouseClick(form->TV->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(form->TV->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(form->CCB->currentText(), QStringLiteral("Receiver: In 1"));
    EXPECT_FALSE(Offered(form.get(), In(0)).isValid());

    // A channel dragged onto the combo is taken; an object node is refused.
    QMimeData data;
    data.setData(TChannelTreeModel::ChannelMimeType, QByteArray::number(In(1)->Id));
    const auto dragOnCombo = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form->CCB, &enter);
        return enter.isAccepted();
    };
    form->TV->setCurrentIndex(ObjectNode(form.get(), Receiver));
    EXPECT_FALSE(dragOnCombo());
    form->TV->setCurrentIndex(Offered(form.get(), In(1)));
    ASSERT_TRUE(dragOnCombo());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form->CCB, &drop);
    EXPECT_EQ(form->CCB->count(), 2);

    Enter(form.get(), "NameEdit", QStringLiteral("Ramp"));
    form->PageControl->setCurrentIndex(2);
    Press(form.get(), "ShowLineCB");
    form->PageControl->setCurrentIndex(1);
    form->Edit->setText(QStringLiteral("2*x"));
    Domain(form.get(), "XoNE", "5");
    Press(form.get(), "CancelButton");

    EXPECT_TRUE(Generator->GetOutputChannel()->IsConnectedToChannel(In(0)));
    EXPECT_TRUE(Generator->GetOutputChannel()->IsConnectedToChannel(In(1)));
    EXPECT_FALSE(Generator->ShowLine);
    EXPECT_EQ(Generator->Name, name);
    EXPECT_EQ(Generator->Equation, TSignalGenerator::DefaultEquation);
    EXPECT_EQ(Generator->Start, start);

    // The combo's selected connection goes with Disconnect; OK writes the rest.
    form = Open(0);
    Press(form.get(), "DisconnectButton");
    EXPECT_EQ(Generator->GetOutputChannel()->GetOutputCount(), 1);
    Enter(form.get(), "NameEdit", QStringLiteral("Ramp"));
    form->PageControl->setCurrentIndex(1);
    form->Edit->setText(QStringLiteral("2*x"));
    Press(form.get(), "OKButton");
    EXPECT_EQ(Generator->Name, "Ramp");
    EXPECT_EQ(Generator->Equation, "2*x");
    EXPECT_EQ(Generator->DialogPage, 1);
}

// Shows the equation page with a parser error, or the properties page with a connection
// (VORTISAN_SCREEN_FORM=properties), for a look on a screen (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TEquationFormTest, DISABLED_TheEquationPageOnScreen)
{
    const char* which = std::getenv("VORTISAN_SCREEN_FORM");
    const bool properties = which != nullptr && std::string(which) == "properties";
    const bool graph = which != nullptr && std::string(which) == "graph";
    Generator->GetOutputChannel()->ConnectTo(In(0));
    Generator->DialogPage = properties ? 0 : graph ? 2 : 1;
    TEquationForm form(nullptr, Generator);
    if (!properties && !graph) {
        form.Edit->setText(QStringLiteral("1 + sin(2 * Pi * x"));
        form.RefreshPreview();
    }
    form.TV->expandAll();
    HoldOnScreen(&form);
}

} // namespace
