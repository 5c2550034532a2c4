#include "uArrayHelper.h"

TConstArray CreateConstArray(std::initializer_list<TVarRec> AArgs)
{
    TConstArray result;
    result.reserve(qsizetype(AArgs.size()));
    for (const TVarRec &arg : AArgs)
        result.append(CopyVarRec(arg));
    return result;
}

TVarRec CopyVarRec(const TVarRec &AItem)
{
    // Every value is held by value (strings share their data), so a copy owns its data.
    return AItem;
}

void FinalizeVarRec(TVarRec &AItem)
{
    AItem.FValue = std::monostate();
}

void FinalizeConstArray(TConstArray &AArray)
{
    for (TVarRec &item : AArray)
        FinalizeVarRec(item);
    AArray.clear();
}
