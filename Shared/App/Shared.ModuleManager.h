#pragma once

#include "Shared.ModuleManager.Intf.h"

#include <QRecursiveMutex>

#include <map>

// The modules by lower-cased name. A module is a shared library whose plugin object offers
// IFormModule; loading it registers its form classes, unloading it first frees the forms made
// from them and drops the registrations. Inherits the interface virtually, so a descendant that
// adds a derived interface keeps one implementation of it.
class TSharedModuleManager : public virtual ISharedModuleManager
{
public:
    TSharedModuleManager();
    ~TSharedModuleManager() override;
    TSharedModuleManager(const TSharedModuleManager &) = delete;
    TSharedModuleManager &operator=(const TSharedModuleManager &) = delete;

    TOnUpdateModuleManager GetOnUpdateModuleManager() const override { return FOnUpdateModuleManager; }
    void SetOnUpdateModuleManager(const TOnUpdateModuleManager &Value) override { FOnUpdateModuleManager = Value; }
    void SetModulesFolder(const QString &Folder) override;
    bool LoadModule(const QString &Name) override;
    bool UnloadModule(const QString &Name) override;
    bool IsModuleLoaded(const QString &Name) override;
    QList<TModule *> GetModules() const override;
    QString GetLastErrorStr() const override { return FLastErrorStr; }

    // The file a module name stands for: the name as given, then its base name with the
    // platform's shared-library suffix, without and with the "lib" prefix, each also matched
    // without regard to case; an absolute path, empty when none exists.
    static QString FindModuleFile(const QString &AFile);

protected:
    // Asked after a use was counted down: True keeps the module loaded.
    virtual bool KeepModuleLoaded();

private:
    bool LoadModulePackage(TModule &AModule, const QString &AKey, const QString &AFile);
    void UnloadModulePackage(TModule &AModule, const QString &AKey);
    void RescanModules();
    void FireUpdate();

    // Re-entrant: an update handler may ask the manager again.
    QRecursiveMutex FCriticalSection;
    TOnUpdateModuleManager FOnUpdateModuleManager;
    std::map<QString, std::unique_ptr<TModule>> FModuleList;
    QString FLastErrorStr;
    QString FModulesFolder;
};
