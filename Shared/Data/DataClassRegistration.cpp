/*
 * Hands the class info of each data class to the run-time type cache, the serializable base first,
 * then the validation, OAuth2, link and cell style types.
 */
#include "DataClassRegistration.h"

#include "RestServer.CellStyles.h"
#include "RestServer.Objects.h"
#include "Shared.Objects.h"
#include "uQOR.Global.h"
#include "uSOClasses.h"

void RegisterDataClasses()
{
    TRttiCacheList::RegisterClass(TSerializableObject::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSOValidateAnswer::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSOBaseRestValidate::StaticClassInfo());
    // Each template line registers only its instantiation over TSerializableObject.
    TRttiCacheList::RegisterClass(TSOBaseObjectRestValidate<TSerializableObject>::StaticClassInfo());
    TRttiCacheList::RegisterClass(TQORRestValidate<TSerializableObject>::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestOAuth2TokenRequest::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestOAuth2Successful::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestOAuth2Unsuccessful::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSOHATEOASLink::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestBaseColor::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestBaseFont::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestBaseCellFrame::StaticClassInfo());
    TRttiCacheList::RegisterClass(TSORestBaseCellValue::StaticClassInfo());
}
