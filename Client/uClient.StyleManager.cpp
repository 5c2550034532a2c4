/*
 * Owns one TdmlookAndFeelDataZUQ created in the constructor and lends a raw pointer to it;
 * RegisterStyleManager makes the container serve it as a singleton.
 */
#include "uClient.StyleManager.h"

#include "Shared.ManagerContainer.h"
#include "dClient.LookAndFeel.Data.h"

TZUQStyleManager::TZUQStyleManager() : FdmData(std::make_unique<TdmlookAndFeelDataZUQ>()) {}

TZUQStyleManager::~TZUQStyleManager() = default;

TdmlookAndFeelDataZUQ *TZUQStyleManager::GetData()
{
    // The pointer stays valid only while this manager lives.
    return FdmData.get();
}

void RegisterStyleManager(TContainer &AContainer)
{
    AContainer.RegisterSingleton<TZUQStyleManager, IZUQStyleManager>();
}
