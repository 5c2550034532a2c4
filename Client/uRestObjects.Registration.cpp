#include "uRestObjects.Registration.h"

#include "uQOR.Global.h"
#include "uRestObjects.Base.h"
#include "uRestObjects.MilkYields.h"
#include "uRestObjects.ResultFile.h"

void RegisterRestObjectClasses()
{
    TRttiCacheList::RegisterClass(TBaseRestObject::StaticClassInfo());
    TRttiCacheList::RegisterClass(TRackData::StaticClassInfo());
    TRttiCacheList::RegisterClass(TResultFile::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSOBaseObjectRestValidate<TResultFile>::StaticClassInfo());
    TRttiCacheList::RegisterClass(TQORRestValidate<TResultFile>::StaticClassInfo());
}
