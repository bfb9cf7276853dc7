#include "atmosphere/TSensorInterfaces.h"

#include "mapobjects/TMapObject.h"
#include "mapobjects/TObjectList.h"

TMapObject* FirstMeasuredAnemometer()
{
    for (TMapObject* object : MapObjectList().Items())
        if ((object->Kind == TKind::StandardAnemometer || object->Kind == TKind::CupAnemometer) && object->Enabled &&
            object->GivenMode == 0 && !object->BeingDestroyed)
            return object;
    return nullptr;
}
