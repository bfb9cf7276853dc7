// Calls of the automation interface, as a client program sends them, on a project whose real-time
// server feeds a text box. The input is lines: the first byte picks the call, the second the index or
// (times eight) the channel count, the rest is the text of a name or value. The project's messages are
// handled after every call, so that the steps, runs and ends the calls ask for are carried out.
#include "FuzzSession.h"

#include "devices/RealTimeDataCAS.h"
#include "devices/TRealTimeAutomationServer.h"
#include "mapobjects/TDataBus.h"
#include "mapobjects/TTextBox.h"
#include "project/TProjectStatus.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace RT = RealTimeDataCAS;
    vortisan::fuzz::TFuzzSession session;
    TProject project(640, 480);
    project.ProjectStatus->SimulationReady = true;
    auto* server = new TRealTimeAutomationServer(&project, TPoint{50, 50});
    auto* box = new TTextBox(&project, TPoint{200, 200});
    server->RealTimeSetChannelCount(2);
    for (TDataChannel* input : box->GetDataBus().GetChannels())
        if (input->Mode == ChannelMode::Input) {
            server->GetDataBus().GetChannel(0)->ConnectTo(input);
            break;
        }
    const std::string input = vortisan::fuzz::Bytes(data, size);
    std::string_view rest(input);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty())
            continue;
        const int index = line.size() > 1 ? static_cast<std::int8_t>(line[1]) : 0;
        const std::string text(line.size() > 2 ? line.substr(2) : std::string_view{});
        std::int32_t number = 0;
        std::string answer;
        switch (static_cast<std::uint8_t>(line[0]) % 11) {
        case 0: RT::Cancel(); break;
        case 1: RT::Done(); break;
        case 2: RT::GetChannelCount(number); break;
        case 3: RT::GetChannelName(index, answer); break;
        case 4: RT::GetChannelValue(index, answer); break;
        case 5: RT::SetChannelCount(index * 8); break;
        case 6: RT::SetChannelName(index, text); break;
        case 7: RT::SetChannelValue(index, text); break;
        case 8: RT::Step(); break;
        case 9: RT::GetCalculationState(number); break;
        default: RT::Start(); break;
        }
        project.ProcessMessages();
    }
    return 0;
}
