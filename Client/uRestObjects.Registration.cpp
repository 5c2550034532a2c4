/*
 * Registers the client's REST object classes with TRttiCacheList, directly or through the shared
 * registration functions, with the group classes last.
 */
#include "uRestObjects.Registration.h"

#include "Shared.Codes.h"
#include "Shared.Menu.RestObjects.h"
#include "uQOR.Global.h"
#include "uRestObjects.Base.h"
#include "uRestObjects.Company.h"
#include "uRestObjects.Group.h"
#include "uRestObjects.MilkYields.h"
#include "uRestObjects.ResultFile.h"
#include "uRestObjects.User.h"

void RegisterRestObjectClasses()
{
    // The base class is registered ahead of the subclasses that follow.
    TRttiCacheList::RegisterClass(TBaseRestObject::StaticClassInfo());
    TRttiCacheList::RegisterClass(TRackData::StaticClassInfo());
    TRttiCacheList::RegisterClass(TResultFile::StaticClassInfo());
    // Each template instantiation is a distinct class, so both validation wrappers of TResultFile
    // are registered separately from TResultFile itself.
    TRttiCacheList::RegisterClass(TSOBaseObjectRestValidate<TResultFile>::StaticClassInfo());
    TRttiCacheList::RegisterClass(TQORRestValidate<TResultFile>::StaticClassInfo());
    RegisterCodeClasses();
    RegisterMenuRestObjectClasses();
    TRttiCacheList::RegisterClass(TQORLoginRequest::StaticClassInfo());
    TRttiCacheList::RegisterClass(TQORLoginResponse::StaticClassInfo());
    TRttiCacheList::RegisterClass(TCompanyBase::StaticClassInfo());
    TRttiCacheList::RegisterClass(TCompanyMetaValue::StaticClassInfo());
    TRttiCacheList::RegisterClass(TCompanyEditFormFull::StaticClassInfo());
    RegisterGroupClasses();
}
