#pragma once
// Writes one object's record into a tagged project stream and reads it back through a class's
// tagged-stream constructor, into the current project. The record's bytes can be changed in between
// (damaged files).
#include "mapobjects/TMapObject.h"
#include "mapobjects/TProjectStream.h"
#include "project/TProject.h"

#include <functional>
#include <sstream>
#include <string>

namespace vortisan::test {

template <class Object> std::string WriteRecord(TProject* project, Object& object)
{
    std::stringstream data(std::ios::in | std::ios::out | std::ios::binary);
    TProjectStream out(project, data);
    out.WriteSignature();
    out.WriteObject(object);
    return data.str();
}

// The object read back from the bytes by a creator for current files, or null when no object was made;
// `loadOK` tells whether the record read whole (the project's LoadOK counts too).
inline TMapObject* ReadRecordWith(TProject* project, const std::string& bytes,
                                  const std::function<TMapObject*(TProject*, TProjectStream&)>& create, bool& loadOK)
{
    std::stringstream data(bytes, std::ios::in | std::ios::binary);
    TProjectStream in(project, data);
    TMapObject* made = nullptr;
    loadOK = true;
    project->LoadOK = true;
    in.ReadProject(
        [&](TProjectStream& stream, std::uint8_t) {
            made = create(project, stream);
            return true;
        },
        loadOK);
    loadOK = loadOK && in.Ok && project->LoadOK;
    return made;
}

// The same through a class's tagged-stream constructor.
template <class T> T* ReadRecord(TProject* project, const std::string& bytes, bool& loadOK)
{
    return static_cast<T*>(ReadRecordWith(
        project, bytes, [](TProject* owner, TProjectStream& stream) -> TMapObject* { return new T(owner, stream); },
        loadOK));
}

template <class T, class Object> T* RoundTrip(TProject* project, Object& object, bool& loadOK)
{
    return ReadRecord<T>(project, WriteRecord(project, object), loadOK);
}

} // namespace vortisan::test
