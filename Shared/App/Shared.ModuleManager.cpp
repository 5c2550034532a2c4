/*
 * Tracks modules by lower-cased file name, loads each as a Qt plugin whose instance must offer
 * IFormModule, and counts uses so that each LoadModule is paired with an UnloadModule. Loading
 * finds the file under the modules folder, registers the module's form classes inside a module
 * scope and keeps the loader. Unloading frees the module's forms, drops its class registrations
 * and unloads the library. Because KeepModuleLoaded answers true here, UnloadModule only counts
 * down and only the destructor unloads. LoadModule, UnloadModule, IsModuleLoaded and the
 * destructor hold a recursive mutex.
 */
#include "Shared.ModuleManager.h"

#include "Shared.FormClassRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPluginLoader>

namespace {

// Keys ignore case, so "Sales.bpl" and "sales.BPL" share one entry and one use count.
QString ModuleKey(const QString &AName)
{
    return AName.toLower();
}

QString SharedLibrarySuffix()
{
#if defined(Q_OS_WIN)
    return QStringLiteral(".dll");
#elif defined(Q_OS_MACOS)
    return QStringLiteral(".dylib");
#else
    return QStringLiteral(".so");
#endif
}

QString CannotLoadText(const QString &AFile)
{
    return QStringLiteral("Cannot load package \"%1\"!").arg(AFile);
}

} // namespace

TModule::TModule(const QString &AModuleName) : FModuleName(AModuleName) {}

TModule::~TModule() = default;

QObject *TModule::Instance() const
{
    return FLoaded && FLoader ? FLoader->instance() : nullptr;
}

TSharedModuleManager::TSharedModuleManager() = default;

// Forces every loaded module out in map key order, regardless of its use count and of
// KeepModuleLoaded.
TSharedModuleManager::~TSharedModuleManager()
{
    QMutexLocker lock(&FCriticalSection);
    for (auto &[key, module] : FModuleList) {
        if (module->FLoaded) {
            module->FUseCount = 0;
            UnloadModulePackage(*module, key);
        }
    }
}

// Unloading code whose forms, queued calls or static data may still be in use is the way to a
// crash, so a module stays loaded for the rest of the run once it was loaded.
bool TSharedModuleManager::KeepModuleLoaded()
{
    return true;
}

void TSharedModuleManager::SetModulesFolder(const QString &Folder)
{
    FModulesFolder = Folder;
    // The trailing slash lets LoadModule build a path by plain concatenation: "mods" and
    // "Sales.bpl" give "mods/Sales.bpl".
    if (!FModulesFolder.isEmpty() && !FModulesFolder.endsWith(QLatin1Char('/')))
        FModulesFolder += QLatin1Char('/');
    // Modules are loaded by absolute path; a module that needs libraries of its own beside it
    // finds them through its run path ($ORIGIN), so no process search path is changed.
    RescanModules();
}

void TSharedModuleManager::RescanModules()
{
    // A rescan only adds unloaded, unused entries for files not yet known; it never removes an
    // entry.
    if (FModulesFolder.isEmpty())
        return;
    const QDir folder(FModulesFolder);
    const QStringList files =
        folder.entryList({QStringLiteral("*.bpl"), QLatin1Char('*') + SharedLibrarySuffix()}, QDir::Files);
    for (const QString &file : files) {
        const QString key = ModuleKey(file);
        if (FModuleList.find(key) == FModuleList.end())
            FModuleList.emplace(key, std::make_unique<TModule>(file));
    }
}

QString TSharedModuleManager::FindModuleFile(const QString &AFile)
{
    if (AFile.isEmpty())
        return {};
    const QFileInfo given(AFile);
    const QDir folder = given.absoluteDir();
    const QString base = given.completeBaseName();
    // Example on Linux for "mods/Sales.bpl": the candidates are "Sales.bpl", "Sales.so" and
    // "libSales.so", and a name already in the list is not added twice.
    QStringList candidates{given.fileName()};
    for (const QString &name : {base + SharedLibrarySuffix(), QStringLiteral("lib") + base + SharedLibrarySuffix()})
        if (!candidates.contains(name))
            candidates.append(name);

    for (const QString &name : std::as_const(candidates)) {
        const QFileInfo file(folder, name);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    // The server names modules as another platform writes them, where case does not count.
    const QStringList present = folder.entryList(QDir::Files);
    for (const QString &name : std::as_const(candidates))
        for (const QString &entry : present)
            if (entry.compare(name, Qt::CaseInsensitive) == 0 && QFileInfo(folder, entry).isFile())
                return folder.absoluteFilePath(entry);
    return {};
}

bool TSharedModuleManager::LoadModule(const QString &Name)
{
    // An empty name means an action without a module: no entry is made, no use is counted and no
    // update is fired.
    if (Name.isEmpty())
        return true;

    QMutexLocker lock(&FCriticalSection);
    const QString file = FModulesFolder + Name;
    const QString key = ModuleKey(Name);
    const QString path = FindModuleFile(file);
    bool result = true;

    auto it = FModuleList.find(key);
    // A name unknown to the map gets an entry only when its file exists; otherwise the "not found"
    // error text below is set.
    if (it == FModuleList.end() && !path.isEmpty())
        it = FModuleList.emplace(key, std::make_unique<TModule>(Name)).first;

    if (it != FModuleList.end()) {
        TModule &module = *it->second;
        if (!module.FLoaded) {
            if (!path.isEmpty()) {
                result = LoadModulePackage(module, key, path);
                if (!result)
                    FLastErrorStr = CannotLoadText(file);
            } else {
                FLastErrorStr = QStringLiteral("Package not found :\"%1\"!").arg(file);
                result = false;
            }
        }
        // The use is counted for any known entry, whether or not this load succeeded.
        ++module.FUseCount;
    } else {
        FLastErrorStr = QStringLiteral("Package \"%1\" not found!").arg(file);
        result = false;
    }
    // Fired on every non-empty call, failed ones included.
    FireUpdate();
    return result;
}

bool TSharedModuleManager::LoadModulePackage(TModule &AModule, const QString &AKey, const QString &AFile)
{
    auto loader = std::make_unique<QPluginLoader>(AFile);
    if (!loader->load())
        return false;
    auto *formModule = qobject_cast<IFormModule *>(loader->instance());
    // A library whose plugin object lacks IFormModule is unloaded again and counts as a failed
    // load.
    if (!formModule) {
        loader->unload();
        return false;
    }
    TFormClassRegistry &registry = TFormClassRegistry::Instance();
    try {
        TFormClassRegistry::TModuleScope scope(registry, AKey);
        formModule->RegisterFormClasses(registry);
    } catch (...) {
        registry.UnRegisterModuleClasses(AKey);
        loader->unload();
        return false;
    }
    // The loader is kept only on success; on every failure path the local loader is destroyed on
    // return.
    AModule.FLoader = std::move(loader);
    AModule.FLoaded = true;
    return true;
}

bool TSharedModuleManager::UnloadModule(const QString &Name)
{
    if (Name.isEmpty())
        return true;

    QMutexLocker lock(&FCriticalSection);
    const QString key = ModuleKey(Name);
    auto it = FModuleList.find(key);
    if (it != FModuleList.end()) {
        TModule &module = *it->second;
        --module.FUseCount;
        // With KeepModuleLoaded true, as here, only the count changes and no update is fired.
        if (!KeepModuleLoaded()) {
            if (module.FUseCount == 0)
                UnloadModulePackage(module, key);
            FireUpdate();
        }
    }
    return false;
}

void TSharedModuleManager::UnloadModulePackage(TModule &AModule, const QString &AKey)
{
    // Forms are freed before the class registrations and the library go, since their code lives in
    // the library.
    if (AModule.FLoaded && AModule.FLoader) {
        TFormClassRegistry &registry = TFormClassRegistry::Instance();
        // Guarded: freeing one form may free another that it holds.
        const QList<QPointer<QWidget>> forms = registry.FormsOfModule(AKey);
        for (const QPointer<QWidget> &form : forms)
            delete form.data();
        registry.UnRegisterModuleClasses(AKey);
        AModule.FLoader->unload();
    }
    // Reset even when nothing was loaded, so the entry always ends in the not-loaded state.
    AModule.FLoader.reset();
    AModule.FLoaded = false;
}

bool TSharedModuleManager::IsModuleLoaded(const QString &Name)
{
    QMutexLocker lock(&FCriticalSection);
    auto it = FModuleList.find(ModuleKey(Name));
    return it != FModuleList.end() && it->second->FLoaded;
}

QList<TModule *> TSharedModuleManager::GetModules() const
{
    QList<TModule *> modules;
    for (const auto &entry : FModuleList)
        modules.append(entry.second.get());
    return modules;
}

void TSharedModuleManager::FireUpdate()
{
    if (FOnUpdateModuleManager)
        FOnUpdateModuleManager(this);
}
