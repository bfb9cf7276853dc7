// The real-time server's channel names file, as its dialog reads it when the user names the file: the
// input is the file. The names the dialog shows must be the file's names as worked out here from its
// bytes: lines (ended by CR or LF), each UTF-8 when its bytes are well-formed UTF-8 and Latin-1
// otherwise, up to a NUL, trimmed of blanks and control characters, empty ones skipped, at most 129,
// reading ending at a line of 2,056 bytes or more. A name that still holds a control character (a C0
// one inside it, DEL or a C1 one anywhere) has the file refused as it is read: the dialog keeps its
// names. OK takes the names when Latin-1 holds every one of them: then the server keeps them and a
// saved and reopened project gives them back. A name Latin-1 cannot hold has OK refused, and the server
// keeps the names it had.
#include "FuzzSession.h"

#include "devices/TRealTimeAutomationServer.h"
#include "dialogs/TRealTimeAutoServerForm.h"
#include "mapobjects/Strings.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectFile.h"

#include <QApplication>
#include <QRadioButton>
#include <QStandardItemModel>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

// The dialog needs widgets: the application is made before the session's own would be.
void MakeWidgetApp()
{
    static int argc = 1;
    static char name[] = "vortisan_fuzz_channel_names_file";
    static char* argv[] = {name, nullptr};
    static const bool made = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        new QApplication(argc, argv);
        return true;
    }();
    (void)made;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// The names of the file, from its bytes alone.
std::vector<std::string> NamesOfFile(const std::string& bytes)
{
    constexpr std::size_t longLine = TRealTimeAutoServerForm::NameLineSize;
    constexpr std::size_t mostNames = TRealTimeAutoServerForm::MaxFileNames;
    std::vector<std::string> names;
    std::size_t at = 0;
    bool first = true;
    while (at < bytes.size() && names.size() < mostNames) {
        // After a line's end, the blanks, tabs, backspaces and line ends before the next line go.
        if (!first)
            while (at < bytes.size() && std::string(" \t\b\r\n").find(bytes[at]) != std::string::npos)
                ++at;
        first = false;
        if (at >= bytes.size())
            break;
        const std::size_t end = std::min(bytes.find_first_of("\r\n", at), bytes.size());
        if (end - at >= longLine)
            break;
        std::string line = TextFromFile(bytes.substr(at, end - at));
        at = end;
        line.erase(std::min(line.find('\0'), line.size()));
        const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
        while (!line.empty() && blank(line.back()))
            line.pop_back();
        std::size_t lead = 0;
        while (lead < line.size() && blank(line[lead]))
            ++lead;
        line.erase(0, lead);
        if (!line.empty())
            names.push_back(line);
    }
    return names;
}

const TRealTimeAutomationServer* ServerOf(TProject& project)
{
    for (TMapObject* object : MapObjectList().Items())
        if (auto* server = dynamic_cast<TRealTimeAutomationServer*>(object))
            return server;
    (void)project;
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MakeWidgetApp();
    vortisan::fuzz::TFuzzSession session;
    const std::string bytes = vortisan::fuzz::Bytes(data, size);
    const std::string path = vortisan::fuzz::FuzzFolder() + "names.txt";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::vector<std::string> read = NamesOfFile(bytes);
    const bool refused = std::any_of(read.begin(), read.end(),
                                     [](const std::string& name) { return FirstControlCharacter(name).has_value(); });
    const bool storable = std::all_of(read.begin(), read.end(),
                                      [](const std::string& name) { return CharactersBeyondLatin1(name).empty(); });

    std::string saved;
    std::vector<std::string> expected;
    {
        TProject project(640, 480);
        auto* server = new TRealTimeAutomationServer(&project, TPoint{50, 50});
        auto* box = new TTextBox(&project, TPoint{200, 200});
        Require(server->RealTimeSetChannelCount(3));
        for (TDataChannel* input : box->GetDataBus().GetChannels())
            if (input->Mode == ChannelMode::Input) {
                server->GetDataBus().GetChannel(1)->ConnectTo(input);
                break;
            }
        expected = server->ChannelNames;
        TRealTimeAutoServerForm form(nullptr, server);
        form.FRB->setChecked(true);
        const int shown = form.NamesModel->rowCount();
        Require(form.ReadNamesFile(QString::fromStdString(path)) == !refused);
        if (refused) {
            Require(form.NamesModel->rowCount() == shown);
        } else {
            Require(form.NamesModel->rowCount() == static_cast<int>(read.size()));
            for (std::size_t i = 0; i < read.size(); ++i)
                Require(form.NamesModel->item(static_cast<int>(i))->text().toStdString() ==
                        std::to_string(i) + ": " + read[i]);
        }
        if (refused) {
            // Nothing of the file came in: Cancel leaves the server as it was.
            form.done(QDialog::Rejected);
        } else {
            form.done(QDialog::Accepted);
            if (storable) {
                expected = read;
            } else {
                // OK was refused: Cancel leaves the server as it was.
                Require(form.result() != QDialog::Accepted);
                form.done(QDialog::Rejected);
            }
        }
        Require(server->RealTimeGetChannelCount() == static_cast<int32_t>(expected.size()));
        Require(server->ChannelNames == expected);
        std::ostringstream out(std::ios::binary);
        WriteProjectToStream(project, out);
        saved = out.str();
    }
    // What was saved opens with the same names.
    Session().Reset();
    std::istringstream in(saved, std::ios::binary);
    std::unique_ptr<TProject> reopened = ReadProjectFromStream(in);
    Require(reopened != nullptr && reopened->LoadOK);
    const TRealTimeAutomationServer* server = ServerOf(*reopened);
    Require(server != nullptr && server->ChannelNames == expected);
    return 0;
}
