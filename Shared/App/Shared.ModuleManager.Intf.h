#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QPluginLoader;
class ISharedModuleManager;

// One module (a shared library holding forms), registered under its name.
class TModule
{
public:
    explicit TModule(const QString &AModuleName);
    ~TModule();
    TModule(const TModule &) = delete;
    TModule &operator=(const TModule &) = delete;

    // The name under which it was registered.
    QString ModuleName() const { return FModuleName; }
    // The module's plugin object while it is loaded, else null.
    QObject *Instance() const;
    bool Loaded() const { return FLoaded; }
    int UseCount() const { return FUseCount; }

private:
    friend class TSharedModuleManager;

    bool FLoaded = false;
    std::unique_ptr<QPluginLoader> FLoader;
    int FUseCount = 0;
    QString FModuleName;
};

using TOnUpdateModuleManager = std::function<void(ISharedModuleManager *Sender)>;

// Loads and releases the modules that menu actions name and counts their uses.
class ISharedModuleManager
{
public:
    virtual ~ISharedModuleManager() = default;

    virtual TOnUpdateModuleManager GetOnUpdateModuleManager() const = 0;
    // Fired after every load attempt and every effective unload.
    virtual void SetOnUpdateModuleManager(const TOnUpdateModuleManager &Value) = 0;
    virtual void SetModulesFolder(const QString &Folder) = 0;
    // True for an empty name; otherwise loads the module on its first use and counts the use.
    virtual bool LoadModule(const QString &Name) = 0;
    // Counts a use down; answers False for every non-empty name.
    virtual bool UnloadModule(const QString &Name) = 0;
    virtual bool IsModuleLoaded(const QString &Name) = 0;
    virtual QList<TModule *> GetModules() const = 0;
    // The text of the last failed load.
    virtual QString GetLastErrorStr() const = 0;
};
