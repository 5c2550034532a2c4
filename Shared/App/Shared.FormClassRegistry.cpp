/*
 * Keeps a table of form factories by class name, each tagged with the module that was current when
 * it registered; TModuleScope sets and restores that module. CreateForm calls the factory and, for
 * module classes, records the new form in a per-module list of QPointers. UnRegisterModuleClasses
 * drops a module's entries and its form list together.
 */
#include "Shared.FormClassRegistry.h"

TFormClassRegistry &TFormClassRegistry::Instance()
{
    static TFormClassRegistry registry;
    return registry;
}

void TFormClassRegistry::RegisterClass(const QString &AClassName, TFormFactory AFactory)
{
    // insert replaces an existing name, and the entry takes the current module even if the old
    // entry belonged to another module.
    FClasses.insert(AClassName, TEntry{std::move(AFactory), FCurrentModule});
}

void TFormClassRegistry::UnRegisterClass(const QString &AClassName)
{
    FClasses.remove(AClassName);
}

bool TFormClassRegistry::IsRegistered(const QString &AClassName) const
{
    return FClasses.contains(AClassName);
}

QString TFormClassRegistry::ModuleOf(const QString &AClassName) const
{
    auto it = FClasses.constFind(AClassName);
    return it == FClasses.constEnd() ? QString() : it->Module;
}

QStringList TFormClassRegistry::ClassNames() const
{
    QStringList names = FClasses.keys();
    names.sort();
    return names;
}

QWidget *TFormClassRegistry::CreateForm(const QString &AClassName)
{
    auto it = FClasses.constFind(AClassName);
    // An entry whose factory is empty throws just as an unknown name does.
    if (it == FClasses.constEnd() || !it->Factory)
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(AClassName));
    // Copies: the factory may register further classes, which rehashes the table.
    const QString module = it->Module;
    const TFormFactory factory = it->Factory;
    QWidget *form = factory();
    if (form && !module.isEmpty()) {
        QList<QPointer<QWidget>> &forms = FModuleForms[module];
        // Destroyed forms are pruned on each addition, so the list does not grow with closed
        // forms.
        forms.removeAll(QPointer<QWidget>());
        forms.append(form);
    }
    return form;
}

void TFormClassRegistry::UnRegisterModuleClasses(const QString &AModule)
{
    if (AModule.isEmpty())
        return;
    // This only drops the bookkeeping; any live forms of the module are not destroyed here.
    FClasses.removeIf([&AModule](const auto &AEntry) { return AEntry.value().Module == AModule; });
    FModuleForms.remove(AModule);
}

QList<QPointer<QWidget>> TFormClassRegistry::FormsOfModule(const QString &AModule) const
{
    QList<QPointer<QWidget>> forms = FModuleForms.value(AModule);
    forms.removeAll(QPointer<QWidget>());
    return forms;
}

// Scopes nest: each one saves the module that was current and puts it back in its destructor.
TFormClassRegistry::TModuleScope::TModuleScope(TFormClassRegistry &ARegistry, const QString &AModule)
    : FRegistry(ARegistry), FPrevious(ARegistry.FCurrentModule)
{
    FRegistry.FCurrentModule = AModule;
}

TFormClassRegistry::TModuleScope::~TModuleScope()
{
    FRegistry.FCurrentModule = FPrevious;
}
