// The automation server's dialog: channels by count or from a names file, connections made, moved and
// released in working trees that reach the server on OK only, and what the server cannot hold while a
// run is paused named instead of silently dropped.
#include "ChannelTreeNodes.h"
#include "DialogFixtures.h"

#include "controls/StoredText.h"
#include "devices/TDataLogger.h"
#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/TRealTimeAutoServerForm.h"
#include "mapobjects/DataBusFixtures.h"
#include "project/TSession.h"

#include <QElapsedTimer>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

using namespace vortisan::test;

namespace {

using TTree = TServerTreeModel::TTree;

// Each test starts from two probes with free inputs, three on Alpha and one on Beta, and a server
// without channels. The tests change the dialog's trees and compare them with the server's own
// data bus, which is to change on OK only.
class TRealTimeAutoServerFormTest : public DialogFixture
{
protected:
    void SetUp() override
    {
        DialogFixture::SetUp();
        const auto inputs = [](std::initializer_list<const char*> labels) {
            std::vector<TChannelSpec> specs;
            for (const char* label : labels)
                specs.push_back(TChannelSpec{ChannelMode::Input, label, false});
            return specs;
        };
        Alpha = new TProbe(Project.get(), "Alpha", inputs({"In 1", "In 2", "In 3"}));
        Beta = new TProbe(Project.get(), "Beta", inputs({"In 1"}));
        Server = new TRealTimeAutomationServer(Project.get(), TPoint{50, 50});
    }
    // The server with `count` channels; channel i feeds the channels of connections[i].
    void Prepare(int count, const std::vector<std::vector<TDataChannel*>>& connections = {})
    {
        ASSERT_TRUE(count == 0 || Server->RealTimeSetChannelCount(count));
        // The outer position is the server's channel: {{}, {}, {x, y}} leaves channels 0 and 1
        // free and feeds both receivers from channel 2. The list must not be longer than the
        // count, as GetChannel's result is used unchecked.
        for (std::size_t i = 0; i < connections.size(); ++i)
            for (TDataChannel* target : connections[i])
                Server->GetDataBus().GetChannel(static_cast<int>(i))->ConnectTo(target);
    }
    // The dialog builds its trees from the server as it is now, so Prepare has to come first. The
    // caller owns the form and can still read the trees after OK or Cancel has hidden it.
    std::unique_ptr<TRealTimeAutoServerForm> Open()
    {
        auto form = std::make_unique<TRealTimeAutoServerForm>(nullptr, Server);
        Show(form.get());
        return form;
    }
    // The index counts from 0 and the labels from 1: In(Alpha, 2) is "In 3".
    TDataChannel* In(TProbe* probe, int i) const { return probe->GetDataBus().GetChannel(i); }
    // The data-tree node offering the channel; invalid when it is not offered.
    static QModelIndex Offered(TRealTimeAutoServerForm* form, const TDataChannel* channel)
    {
        // The data tree has two levels, objects at the top and their channels below. An index
        // found here is good only until the model changes, so it is looked up again after a
        // connection is made.
        TChannelTreeModel* model = form->DataModel;
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->rowCount(model->index(r, 0)); ++c) {
                const QModelIndex index = model->index(c, 0, model->index(r, 0));
                if (TChannelTreeModel::ChannelAt(index) == channel)
                    return index;
            }
        return {};
    }
    // The texts are trimmed because an empty channel is padded with blanks. Without a parent the
    // top rows are read; with a channel's index, the connections under it.
    static QStringList Texts(QStandardItemModel* model, const QModelIndex& parent = {})
    {
        QStringList texts;
        for (int r = 0; r < model->rowCount(parent); ++r)
            texts.push_back(model->index(r, 0, parent).data().toString().trimmed());
        return texts;
    }
    static QModelIndex Root(TRealTimeAutoServerForm* form, int k) { return form->ServerModel->index(k, 0); }
    // The receivers of server channel i, in connector order.
    std::vector<TDataChannel*> Targets(int i) const
    {
        // A channel the server does not have gives an empty list, as the loop's condition tests
        // the pointer first.
        std::vector<TDataChannel*> targets;
        const TDataChannel* channel = Server->GetDataBus().GetChannel(i);
        for (int c = 0; channel != nullptr && c < channel->GetOutputCount(); ++c)
            targets.push_back(channel->GetOutputTarget(c));
        return targets;
    }
    QString NamesFile(const std::string& content)
    {
        const QString path = Folder.filePath(QStringLiteral("names.txt"));
        // Binary mode keeps line ends and bytes as given, NULs included, on every platform. The
        // stream is a temporary, so the file is closed and complete before the path is returned.
        // Each call overwrites the same file.
        std::ofstream(path.toStdString(), std::ios::binary) << content;
        return path;
    }

    // The folder belongs to the test object and not to SetUp, so it outlasts the TearDown and
    // SetUp that run between the edge cases.
    QTemporaryDir Folder;
    TProbe* Alpha = nullptr;
    TProbe* Beta = nullptr;
    TRealTimeAutomationServer* Server = nullptr;
};

TEST_F(TRealTimeAutoServerFormTest, LoadingShowsEveryChannelWithItsConnectionsAndNames)
{
    // Channel 1 is given Beta before Alpha, and the loaded tree keeps that order. A connection
    // added in the dialog sorts the children by name instead.
    Prepare(3, {{In(Alpha, 0)}, {In(Beta, 0), In(Alpha, 1)}});
    Server->RealTimeSetChannelName(1, "Wind");
    auto form = Open();
    EXPECT_EQ(Root(form.get(), 0).data().toString(), QStringLiteral("0: Alpha: In 1"));
    EXPECT_EQ(Root(form.get(), 1).data().toString(), QStringLiteral("1: [multiple connections]"));
    EXPECT_EQ(Texts(form->ServerModel, Root(form.get(), 1)), (QStringList{"Beta: In 1", "Alpha: In 2"}));
    // An empty channel: its number, a colon and 71 blanks.
    EXPECT_EQ(Root(form.get(), 2).data().toString(), QStringLiteral("2:") + QString(71, QLatin1Char(' ')));
    EXPECT_EQ(Texts(form->NamesModel)[1], QStringLiteral("1: Wind"));
    // Only the free channels are offered; the server, a data source, offers nothing to itself.
    EXPECT_TRUE(Offered(form.get(), In(Alpha, 2)).isValid());
    EXPECT_FALSE(Offered(form.get(), In(Alpha, 0)).isValid());
    for (int r = 0; r < form->DataModel->rowCount(); ++r)
        EXPECT_NE(TChannelTreeModel::ObjectAt(form->DataModel->index(r, 0)), Server);
}

// Every edge case of the working trees, each from a fresh dialog: what the dialog does, then what
// the trees show, and (after OK or Cancel) what the server holds.
TEST_F(TRealTimeAutoServerFormTest, TheWorkingTreesHandleEachEdgeCase)
{
    // Setup runs before the dialog is built, Act works the dialog, and Check reads the trees and
    // the server. The lambdas that use the probes and the server reach them through the fixture,
    // so they see the ones made for their own case.
    struct Case
    {
        const char* Name;
        std::function<void()> Setup;
        std::function<void(TRealTimeAutoServerForm*)> Act;
        std::function<void(TRealTimeAutoServerForm*)> Check;
    };
    std::string many;
    for (int i = 0; i < 200; ++i)
        many += "Name " + std::to_string(i) + "\r\n";
    const Case cases[] = {
        {"blank lines of a names file are skipped and not numbered", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // The tab and the \x01 before South and the blanks after it are cut, and a line with
             // nothing left is dropped, so South follows North as number 1 although three lines
             // lie between their starts.
             form->ReadNamesFile(NamesFile("North\n\n   \n\t\x01South  \r\n\r\n East\n"));
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(Texts(form->NamesModel), (QStringList{"0: North", "1: South", "2: East"}));
             EXPECT_EQ(form->ServerModel->rowCount(), 3);
             EXPECT_EQ(form->CCNE->GetValue(), 3);
         }},
        // The count is tested before each read, so a 129th name still comes in.
        {"200 names give 129 channels", [] {},
         [&](TRealTimeAutoServerForm* form) { form->ReadNamesFile(NamesFile(many)); },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(form->NamesModel->rowCount(), 129);
             EXPECT_EQ(form->ServerModel->rowCount(), 129);
             EXPECT_EQ(Texts(form->NamesModel).back(), QStringLiteral("128: Name 128"));
         }},
        // A project keeps a name up to a NUL: the dialog shows and gives the server no more than that.
        {"a name ends at a NUL", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // The length of 33 is passed because a string made from the literal alone would end
             // at the first NUL. The first line gives "Speed"; the second starts with a NUL, so
             // nothing is left of it and it takes no number.
             form->ReadNamesFile(NamesFile(std::string("Speed\0 of wind\n\0hidden\nDirection\n", 33)));
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(Texts(form->NamesModel), (QStringList{"0: Speed", "1: Direction"}));
             EXPECT_EQ(Server->ChannelNames, (std::vector<std::string>{"Speed", "Direction"}));
         }},
        // A names file is UTF-8, or Latin-1 as older ones were saved: both give "Süd 270°".
        {"a names file in UTF-8 and one in Latin-1 give the same names", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // The literals are split before the d because a hex escape takes in every hex digit
             // that follows: \xBCd would be read as one number. The first line has ü as C3 BC, the
             // second as FC, so the encoding cannot be settled once for the whole file.
             form->ReadNamesFile(NamesFile("S\xC3\xBC"
                                           "d 270\xC2\xB0\nS\xFC"
                                           "d 270\xB0\n"));
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_FALSE(form->isVisible());
             const std::string name = "S\xC3\xBC"
                                      "d 270\xC2\xB0";
             EXPECT_EQ(Server->ChannelNames, (std::vector<std::string>{name, name}));
         }},
        // The names head output columns, which hold Latin-1: OK names the character and keeps the dialog.
        {"a name from the file that Latin-1 cannot hold is refused at OK", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // The three bytes are U+96EA in UTF-8. Reading the file accepts the name; the refusal
             // comes only when OK would hand it to the server.
             form->ReadNamesFile(NamesFile("North\n\xE9\x9B\xAA\n"));
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_TRUE(form->isVisible());
             ASSERT_FALSE(Messages().empty());
             EXPECT_EQ(Messages().back(), UnstorableTextMessage(QStringLiteral("1: \u96EA")));
             for (const std::string& name : Server->ChannelNames)
                 EXPECT_EQ(name.find("\xE9\x9B\xAA"), std::string::npos);
         }},
        {"fewer names than channels drop the surplus and give its connections back",
         [&] { Prepare(3, {{}, {}, {In(Alpha, 2), In(Beta, 0)}}); },
         [&](TRealTimeAutoServerForm* form) { form->ReadNamesFile(NamesFile("One\nTwo\n")); },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(form->ServerModel->rowCount(), 2);
             EXPECT_TRUE(Offered(form, In(Alpha, 2)).isValid());
             EXPECT_TRUE(Offered(form, In(Beta, 0)).isValid());
         }},
        {"a names file that is not there is named and its name emptied", [] {},
         [&](TRealTimeAutoServerForm* form) {
             form->CFNE->setText(QStringLiteral("/nonexistent/names.txt"));
             EXPECT_FALSE(form->ReadNamesFile(form->CFNE->text()));
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_TRUE(form->CFNE->text().isEmpty());
             ASSERT_FALSE(Messages().empty());
             EXPECT_EQ(Messages().back(), "Unable to open specified channel name file.");
         }},
        // A name heads a column of the output files, as a client's does: one that would break their lines
        // is refused when the file is read, with its line (the blank line counts, CR LF ends one line) and
        // its character; the file is not used, and the server keeps its names.
        {"a name with a tab inside is refused naming its line and character", [&] { Prepare(2); },
         [&](TRealTimeAutoServerForm* form) {
             // A tab before a name is cut like a blank, but one inside it cannot be. The tree's
             // texts are kept from before the read to show that a refused file changes nothing,
             // not even by the "North" that stands ahead of the bad line.
             const QStringList names = Texts(form->NamesModel);
             form->CFNE->setText(NamesFile("North\r\n\r\nSo\tuth\r\nEast\r\n"));
             EXPECT_FALSE(form->ReadNamesFile(form->CFNE->text()));
             EXPECT_EQ(Texts(form->NamesModel), names);
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             ASSERT_FALSE(Messages().empty());
             EXPECT_EQ(Messages().back(), "The name on line 3 of the channel name file \"" +
                                              Folder.filePath(QStringLiteral("names.txt")).toStdString() +
                                              "\" holds the control character U+0009, which would break a line of "
                                              "the output files. The file was not used.");
             EXPECT_TRUE(form->CFNE->text().isEmpty());
             EXPECT_EQ(Server->RealTimeGetChannelCount(), 2);
             for (const std::string& name : Server->ChannelNames)
                 EXPECT_EQ(name.find("North"), std::string::npos) << name;
         }},
        {"a name ending in DEL or holding a C1 character is refused", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // DEL at the end of a name is refused, not cut as a trailing blank is.
             EXPECT_FALSE(form->ReadNamesFile(NamesFile("North\nSouth\x7F\n")));
             ASSERT_FALSE(Messages().empty());
             EXPECT_NE(Messages().back().find("on line 2 of"), std::string::npos) << Messages().back();
             EXPECT_NE(Messages().back().find("U+007F"), std::string::npos) << Messages().back();
             EXPECT_FALSE(form->ReadNamesFile(NamesFile("North\nSouth\nEa\xC2\x85st\n")));
         },
         [&](TRealTimeAutoServerForm* form) {
             ASSERT_FALSE(Messages().empty());
             EXPECT_NE(Messages().back().find("on line 3 of"), std::string::npos) << Messages().back();
             EXPECT_NE(Messages().back().find("U+0085"), std::string::npos) << Messages().back();
             EXPECT_EQ(form->NamesModel->rowCount(), 0);
         }},
        {"Unnamed empties the file name and keeps the names", [] {},
         [&](TRealTimeAutoServerForm* form) {
             // The file mode is chosen first, then Return in the edit reads the file, and only
             // then is URB pressed: the names must already be in the tree to show that giving up
             // the file does not drop them.
             Press(form, "FRB");
             form->CFNE->setText(NamesFile("Speed\nDirection\n"));
             QTest::keyClick(form->CFNE, Qt::Key_Return);
             Press(form, "URB");
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_TRUE(form->CFNE->text().isEmpty());
             EXPECT_FALSE(Server->NamedInFile);
             EXPECT_EQ(Server->RealTimeGetChannelCount(), 2);
             EXPECT_EQ(Server->RealTimeGetChannelName(1), "Direction");
         }},
        {"a connection without Ctrl replaces the old one", [&] { Prepare(1, {{In(Alpha, 0)}}); },
         [&](TRealTimeAutoServerForm* form) {
             // The button joins the current node of the data tree to the current channel of the
             // server tree, so both are set first.
             form->DataTreeView->setCurrentIndex(Offered(form, In(Alpha, 1)));
             form->ServerTreeView->setCurrentIndex(Root(form, 0));
             Press(form, "AddButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(Root(form, 0).data().toString(), QStringLiteral("0: Alpha: In 2"));
             EXPECT_TRUE(Offered(form, In(Alpha, 0)).isValid());
             EXPECT_FALSE(Offered(form, In(Alpha, 1)).isValid());
         }},
        {"with Ctrl a connection is added, the children in alphabetical order", [&] { Prepare(1, {{In(Beta, 0)}}); },
         [&](TRealTimeAutoServerForm* form) { form->Connect(Offered(form, In(Alpha, 1)), Root(form, 0), true); },
         [&](TRealTimeAutoServerForm* form) {
             // Beta was there first, yet Alpha leads: adding sorts the children. With two of them
             // the channel's own line no longer names a receiver.
             EXPECT_EQ(Root(form, 0).data().toString(), QStringLiteral("0: [multiple connections]"));
             EXPECT_EQ(Texts(form->ServerModel, Root(form, 0)), (QStringList{"Alpha: In 2", "Beta: In 1"}));
         }},
        {"removing one of two connections folds the channel back", [&] { Prepare(1, {{In(Beta, 0), In(Alpha, 1)}}); },
         [&](TRealTimeAutoServerForm* form) {
             form->ServerTreeView->setCurrentIndex(form->ServerModel->index(1, 0, Root(form, 0)));
             Press(form, "RemoveButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             // With one connection left, the channel shows it on its own line and has no children.
             EXPECT_EQ(Root(form, 0).data().toString(), QStringLiteral("0: Beta: In 1"));
             EXPECT_FALSE(form->ServerModel->hasChildren(Root(form, 0)));
             EXPECT_TRUE(Offered(form, In(Alpha, 1)).isValid());
         }},
        {"a connection moved onto another channel leaves its own empty", [&] { Prepare(2, {{In(Alpha, 0)}, {In(Beta, 0)}}); },
         [&](TRealTimeAutoServerForm* form) { form->Move(Root(form, 0), Root(form, 1), false); },
         [&](TRealTimeAutoServerForm* form) {
             // Moving a connection away empties its channel without removing it, so the numbering
             // stays. Beta, displaced from channel 1, is offered again.
             EXPECT_EQ(Root(form, 0).data().toString().trimmed(), QStringLiteral("0:"));
             EXPECT_EQ(Root(form, 1).data().toString(), QStringLiteral("1: Alpha: In 1"));
             EXPECT_TRUE(Offered(form, In(Beta, 0)).isValid());
         }},
        {"a drop below the last channel appends an unnamed one", [&] { Prepare(1); },
         [&](TRealTimeAutoServerForm* form) {
             // The drag is built by hand. Row and column -1 with an invalid parent are what Qt
             // passes for a drop on the empty space of a view, and canDropMimeData is asked first,
             // as a view does. The caller owns the mime data, hence the unique_ptr.
             form->DataTreeView->setCurrentIndex(Offered(form, In(Alpha, 2)));
             std::unique_ptr<QMimeData> data(form->DataModel->mimeData({form->DataTreeView->currentIndex()}));
             ASSERT_TRUE(form->ServerModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
             form->ServerModel->dropMimeData(data.get(), Qt::CopyAction, -1, -1, {});
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(Root(form, 1).data().toString(), QStringLiteral("1: Alpha: In 3"));
             EXPECT_EQ(Texts(form->NamesModel).back(), QStringLiteral("1: [Unnamed channel]"));
             EXPECT_EQ(form->CCNE->GetValue(), 2);
         }},
        {"with no channel a drop is refused", [] {},
         [&](TRealTimeAutoServerForm* form) {
             form->DataTreeView->setCurrentIndex(Offered(form, In(Alpha, 2)));
             std::unique_ptr<QMimeData> data(form->DataModel->mimeData({form->DataTreeView->currentIndex()}));
             EXPECT_FALSE(form->ServerModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
             EXPECT_FALSE(form->NamesModel->canDropMimeData(data.get(), Qt::CopyAction, -1, -1, {}));
         },
         [&](TRealTimeAutoServerForm* form) { EXPECT_EQ(form->ServerModel->rowCount(), 0); }},
        {"a data logger's released channel is not offered again",
         [&] {
             // The logger is made before the dialog opens, so that it is among the map objects
             // when the data tree is built.
             auto* logger = new TDataLogger(Project.get(), TPoint{200, 100});
             Prepare(1, {{logger->GetFileNameChannel()}});
         },
         [&](TRealTimeAutoServerForm* form) {
             form->ServerTreeView->setCurrentIndex(Root(form, 0));
             Press(form, "RemoveButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(Root(form, 0).data().toString().trimmed(), QStringLiteral("0:"));
             for (int r = 0; r < form->DataModel->rowCount(); ++r) {
                 const QModelIndex object = form->DataModel->index(r, 0);
                 // A logger may be listed or not; if it is, it must have no channels under it.
                 // Other objects pass by the first half of the condition.
                 EXPECT_TRUE(TChannelTreeModel::ObjectAt(object)->Kind != TKind::DataLogger ||
                             form->DataModel->rowCount(object) == 0);
             }
         }},
        {"a count of 0 gives no channels after OK", [&] { Prepare(2, {{In(Alpha, 0)}}); },
         [&](TRealTimeAutoServerForm* form) {
             Enter(form, "CCNE", QStringLiteral("0"));
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm*) {
             EXPECT_EQ(Server->RealTimeGetChannelCount(), 0);
             // Taking the channels away also has to release what they fed, so Alpha's input no
             // longer knows the server.
             EXPECT_FALSE(In(Alpha, 0)->IsConnectedToObject(Server));
         }},
        {"Clear gives no channels after OK", [&] { Prepare(2, {{In(Alpha, 0)}}); },
         [&](TRealTimeAutoServerForm* form) {
             Press(form, "ClearButton");
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm* form) {
             EXPECT_EQ(form->CCNE->GetValue(), 0);
             for (const std::string& name : Server->ChannelNames)
                 EXPECT_EQ(name.find("\xE9\x9B\xAA"), std::string::npos);
         }},
        {"the count cannot pass the server's 1000 channels", [] {},
         [&](TRealTimeAutoServerForm* form) { Enter(form, "CCNE", QStringLiteral("1500")); },
         [&](TRealTimeAutoServerForm* form) { EXPECT_LE(form->ServerModel->rowCount(), 1000); }},
        {"Cancel leaves the server as it was", [&] { Prepare(2, {{In(Alpha, 0)}, {In(Beta, 0)}}); },
         [&](TRealTimeAutoServerForm* form) {
             // Connections, count and name are all changed before Cancel. The count is raised
             // ahead of the new connection, since channel 4 does not exist while the server tree
             // has two channels.
             Press(form, "RemoveAllButton");
             Enter(form, "CCNE", QStringLiteral("5"));
             form->Connect(Offered(form, In(Alpha, 2)), Root(form, 4), false);
             Enter(form, "NE", QStringLiteral("Renamed"));
             Press(form, "CancelButton");
         },
         [&](TRealTimeAutoServerForm*) {
             EXPECT_EQ(Server->RealTimeGetChannelCount(), 2);
             EXPECT_EQ(Targets(0), std::vector<TDataChannel*>{In(Alpha, 0)});
             EXPECT_EQ(Targets(1), std::vector<TDataChannel*>{In(Beta, 0)});
             EXPECT_NE(Server->Name, "Renamed");
         }},
        {"OK gives the server the trees' channels, connections and names", [&] { Prepare(1); },
         [&](TRealTimeAutoServerForm* form) {
             // The first two calls go to channel 0, the second of them with Ctrl. The third has no
             // target channel, so it appends one, as a drop below the last channel does.
             form->Connect(Offered(form, In(Beta, 0)), Root(form, 0), false);
             form->Connect(Offered(form, In(Alpha, 0)), Root(form, 0), true);
             form->Connect(Offered(form, In(Alpha, 2)), {}, false);
             Press(form, "OKButton");
         },
         [&](TRealTimeAutoServerForm*) {
             EXPECT_EQ(Server->RealTimeGetChannelCount(), 2);
             // The server gets the receivers in the tree's alphabetical order, Alpha before Beta,
             // not in the order they were connected.
             EXPECT_EQ(Targets(0), (std::vector<TDataChannel*>{In(Alpha, 0), In(Beta, 0)}));
             EXPECT_EQ(Targets(1), std::vector<TDataChannel*>{In(Alpha, 2)});
             EXPECT_EQ(Server->RealTimeGetChannelName(1), "[Unnamed channel]");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The framework has called SetUp already and will call TearDown after the loop, so each
        // pass tears down first and then sets up, which keeps the calls paired. The form is local
        // to the pass and is gone before the next TearDown runs.
        TearDown();
        SetUp();
        c.Setup();
        auto form = Open();
        c.Act(form.get());
        c.Check(form.get());
    }
}

// The server changes its channel count only at rest: a channel added while a run is paused cannot
// hold a connection, and the dialog says which ones were not made instead of dropping them unseen.
// A connection leaves the map data as the person had them: Alpha opened stays open and Beta closed, and
// when Alpha's last channel is used the one before it is current, not Beta's, which the next "<" would
// connect unseen.
TEST_F(TRealTimeAutoServerFormTest, AConnectionLeavesTheMapDataAsThePersonHadThem)
{
    Prepare(2);
    auto form = Open();
    QTreeView* tree = form->DataTreeView;
    const auto nodeOf = [&](const TMapObject* object) { return ObjectNodeOf(*form->DataModel, object); };
    tree->expand(nodeOf(Alpha));
    tree->setCurrentIndex(Offered(form.get(), In(Alpha, 2)));
    form->ServerTreeView->setCurrentIndex(Root(form.get(), 0));
    Press(form.get(), "AddButton");
    // The wait lets queued work of the view run, so the state checked is the one the person ends
    // up with.
    QTest::qWait(10);
    EXPECT_TRUE(tree->isExpanded(nodeOf(Alpha)));
    EXPECT_FALSE(tree->isExpanded(nodeOf(Beta)));
    EXPECT_EQ(tree->currentIndex(), Offered(form.get(), In(Alpha, 1)));
    // Nothing new is chosen in the data tree: the second press has to take In 2 from the node the
    // first press left current.
    form->ServerTreeView->setCurrentIndex(Root(form.get(), 1));
    Press(form.get(), "AddButton");
    EXPECT_EQ(Root(form.get(), 1).data().toString(), QStringLiteral("1: Alpha: In 2"));
    EXPECT_TRUE(Offered(form.get(), In(Beta, 0)).isValid());
    EXPECT_FALSE(tree->isExpanded(nodeOf(Beta)));
    Press(form.get(), "CancelButton");
}

TEST_F(TRealTimeAutoServerFormTest, AChannelAddedWhileARunIsPausedIsNamedAndNotConnected)
{
    // The channel and its connection are made while the simulation is at rest; with the flag
    // lowered first, Prepare could not set the count.
    Prepare(1, {{In(Alpha, 0)}});
    Session().Project.SimulationAtRest = false;
    auto form = Open();
    Enter(form.get(), "CCNE", QStringLiteral("2"));
    // The trees accept the second channel and its connection. It is at OK that the server keeps
    // its old count.
    form->Connect(Offered(form.get(), In(Beta, 0)), Root(form.get(), 1), false);
    Press(form.get(), "OKButton");
    // The flag belongs to the session and not to this test. It is put back ahead of the checks,
    // since a failing ASSERT would leave the test before a later line could do it.
    Session().Project.SimulationAtRest = true;
    EXPECT_EQ(Server->RealTimeGetChannelCount(), 1);
    EXPECT_EQ(Targets(0), std::vector<TDataChannel*>{In(Alpha, 0)});
    EXPECT_FALSE(In(Beta, 0)->IsConnectedToObject(Server));
    // One message covers the connection that was not made, naming the channel's number and its
    // receiver; the one from before the pause is kept without a word.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages().back().find("1: Beta: In 1"), std::string::npos) << Messages().back();
}

// Shows the dialog with a multiple connection for a look on a screen (VORTISAN_SCREEN_HOLD seconds).
TEST_F(TRealTimeAutoServerFormTest, DISABLED_TheConnectionsOnScreen)
{
    // Channel 0 has one connection, channel 1 two and channel 2 none, so the tree shows a named, a
    // multiple and an empty channel side by side.
    Prepare(3, {{In(Alpha, 0)}, {In(Beta, 0), In(Alpha, 1)}});
    Server->RealTimeSetChannelName(0, "Wind speed");
    TRealTimeAutoServerForm form(nullptr, Server);
    form.DataTreeView->expandAll();
    HoldOnScreen(&form);
}

} // namespace
