// Values that reach the input channels of a new project's objects (the atmosphere, its fields and wind
// model) and of a text box, as a cable or a data device would bring them. The input is lines: the first
// byte of a line picks the channel, the rest is the text written into it.
#include "FuzzSession.h"

#include "mapobjects/TDataBus.h"
#include "mapobjects/TObjectList.h"
#include "mapobjects/TTextBox.h"

#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vortisan::fuzz::TFuzzSession session;
    TProject project(640, 480);
    new TTextBox(&project, TPoint{200, 200});
    std::vector<TDataChannel*> inputs;
    for (TMapObject* object : MapObjectList().Items())
        for (TDataChannel* channel : object->GetDataBus().GetChannels())
            if (channel->Mode == ChannelMode::Input || channel->Mode == ChannelMode::GivenOrCalculated)
                inputs.push_back(channel);
    if (inputs.empty())
        return 0;
    const std::string input = vortisan::fuzz::Bytes(data, size);
    std::string_view rest(input);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        if (line.empty())
            continue;
        TDataChannel* channel = inputs[static_cast<std::uint8_t>(line[0]) % inputs.size()];
        channel->WriteValue(std::string(line.substr(1)));
        project.ProcessMessages();
    }
    return 0;
}
