#pragma once
// The two object factories: kind code -> class, for the tagged stream of current project files and for
// the legacy sequential stream of old ones.
//
// Every kind code 2 to 75 is known with its class name and the formats it may come from. A code whose
// class is built has a creator in the production table (TObjectFactory.cpp, RegisterProductionKinds);
// a code whose class is not built yet, like every code outside the table, is refused without a crash.
// To add a class: include its header in TObjectFactory.cpp and add one line
//     Register(kind, Tagged<TClass>, Legacy<TClass>)   (Legacy only for codes the legacy loader knows)
// and replace a stand-in by keeping its class name and kind code.
//
// Tests may register their own classes under any code (RegisterTestKind); they take precedence over
// the production table until removed, and the production table itself never changes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

class TMapObject;
class TProject;
class TProjectStream;
class TLegacyStream;

struct TKindInfo
{
    uint8_t Kind = 0;
    const char* ClassName = "";
    bool Tagged = false; // may come from a tagged (current) file
    bool Legacy = false; // may come from a legacy file
};

// The kind table; null for codes that name no class.
const TKindInfo* FindKindInfo(uint8_t kind);

class TObjectFactory
{
public:
    using TaggedCreator = std::function<TMapObject*(TProject*, TProjectStream&)>;
    using LegacyCreator = std::function<TMapObject*(TProject*, TLegacyStream&)>;

    static TObjectFactory& Instance();

    // Whether the production table can make the kind from the given format.
    bool CanCreateTagged(uint8_t kind) const;
    bool CanCreateLegacy(uint8_t kind) const;
    TMapObject* CreateTagged(uint8_t kind, TProject* project, TProjectStream& stream) const;
    TMapObject* CreateLegacy(uint8_t kind, TProject* project, TLegacyStream& legacy) const;

    void RegisterTestKind(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy = {});
    void RemoveTestKind(uint8_t kind);

    template <class T> static TMapObject* Tagged(TProject* project, TProjectStream& stream)
    {
        return new T(project, stream);
    }
    template <class T> static TMapObject* Legacy(TProject* project, TLegacyStream& legacy)
    {
        return new T(project, legacy);
    }

private:
    TObjectFactory();
    void Register(uint8_t kind, TaggedCreator tagged, LegacyCreator legacy = {});
    void RegisterProductionKinds();

    struct TCreators
    {
        TaggedCreator Tagged;
        LegacyCreator Legacy;
    };
    std::map<uint8_t, TCreators> Production;
    std::map<uint8_t, TCreators> TestKinds;
};

// The tagged factory, called by the stream's reader for each record: the object, or null with the
// project's LoadOK flag cleared.
TMapObject* CreateObjectOfKind(TProject* project, TProjectStream& stream, uint8_t kind);
// The legacy loader: reads the kind byte and makes the object; null for an unknown code (the flag is
// left alone).
TMapObject* ReadLegacyObject(TProject* project, TLegacyStream& legacy);
// Reads one check byte; true when it is 'V', otherwise clears the project's LoadOK flag.
bool ReadObjectEndMark(TLegacyStream& legacy);
