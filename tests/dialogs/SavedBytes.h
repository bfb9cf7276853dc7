#pragma once
// What a project would save, for telling whether a dialog left something to save: the bytes of a save
// under a fixed save date, with what is no setting of the project written as fixed values (the pages
// the dialogs closed on, the objects' notes of what changed since the last save, whether an object is
// valid and whether the project is ready to run, which are worked out afresh, whether its dialog is
// open, and the counters that number new objects and channels, which only grow). The project is left
// as it was.
#include "atmosphere/TAtmosphere.h"
#include "devices/TCerexDataFile.h"
#include "mapobjects/TObjectList.h"
#include "project/TModel.h"
#include "project/TProject.h"
#include "project/TProjectFile.h"
#include "project/TProjectStatus.h"
#include "project/TSession.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace vortisan::test {

inline std::string SavedBytes(TProject& project)
{
    // Every value set aside is put back by its own restorer after the write.
    std::vector<std::function<void()>> restorers;
    const auto setAside = [&restorers](auto& field, auto fixed) {
        restorers.push_back([&field, kept = field] { field = kept; });
        field = fixed;
    };
    for (TMapObject* object : MapObjectList().Items()) {
        setAside(object->DialogPage, 0);
        setAside(object->DialogSubPage, 0);
        setAside(object->DialogOpen, false);
        setAside(object->Modified, false);
        setAside(object->Valid, true);
        setAside(object->ChangeCodes, TCodeSet{});
        if (auto* atmosphere = dynamic_cast<TAtmosphere*>(object))
            setAside(atmosphere->InnerDialogPage, 0);
        if (auto* model = dynamic_cast<TModel*>(object))
            setAside(model->InnerDialogPage, 0);
        if (auto* cerex = dynamic_cast<TCerexDataFile*>(object))
            setAside(cerex->FilePage, 0);
        if (auto* status = dynamic_cast<TProjectStatus*>(object))
            setAside(status->SimulationReady, false);
    }
    auto& counters = Session().Project;
    setAside(counters.ObjectIdCounter, 100000);
    setAside(counters.ChannelIdCounter, 100000);
    setAside(Session().Program.SaveDateSource, [] {
        std::tm date{};
        date.tm_year = 2025 - 1900;
        date.tm_mday = 1;
        return date;
    });
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(WriteProjectToStream(project, out));
    for (auto restore = restorers.rbegin(); restore != restorers.rend(); ++restore)
        (*restore)();
    return out.str();
}

// Where two images part: "from byte N: ... became ...", the bytes around that place shown with the
// printable ones as they are and the others in hex.
inline std::string BytesDifference(const std::string& before, const std::string& after)
{
    std::size_t at = 0;
    while (at < before.size() && at < after.size() && before[at] == after[at])
        ++at;
    const auto around = [at](const std::string& bytes) {
        std::string shown;
        for (std::size_t i = at > 40 ? at - 40 : 0; i < std::min(bytes.size(), at + 24); ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            if (std::isalnum(c) || c == ' ')
                shown += static_cast<char>(c);
            else
                shown += QStringLiteral("<%1>").arg(c, 2, 16, QLatin1Char('0')).toStdString();
        }
        return "\"" + shown + "\"";
    };
    return "from byte " + std::to_string(at) + ": " + around(before) + " became " + around(after);
}

} // namespace vortisan::test
