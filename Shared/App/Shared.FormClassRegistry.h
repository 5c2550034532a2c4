#pragma once

#include "SysUtils.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// Raised for a class name that nobody registered.
class EClassNotFound : public Exception
{
public:
    using Exception::Exception;
};

// Makes a new form with no parent.
using TFormFactory = std::function<QWidget *()>;

// The form classes that menu actions name, by class name. The program registers its own forms
// by one explicit call at start-up; a module registers its forms while the module manager loads
// it, and those registrations carry the module's name so they go with the module. Main thread
// only.
class TFormClassRegistry
{
public:
    static TFormClassRegistry &Instance();

    // Registers (or replaces) a class; inside a TModuleScope the registration belongs to that
    // module.
    void RegisterClass(const QString &AClassName, TFormFactory AFactory);
    void UnRegisterClass(const QString &AClassName);
    bool IsRegistered(const QString &AClassName) const;
    // The module that made the registration; empty for the program's own classes and unknown names.
    QString ModuleOf(const QString &AClassName) const;
    QStringList ClassNames() const;

    // A new form of the class, without parent; EClassNotFound for an unknown name.
    QWidget *CreateForm(const QString &AClassName);

    // Drops every registration that the module made.
    void UnRegisterModuleClasses(const QString &AModule);
    // The forms made from the module's classes that still live.
    QList<QPointer<QWidget>> FormsOfModule(const QString &AModule) const;

    // Tags the registrations made while it lives with a module name.
    class TModuleScope
    {
    public:
        TModuleScope(TFormClassRegistry &ARegistry, const QString &AModule);
        ~TModuleScope();
        TModuleScope(const TModuleScope &) = delete;
        TModuleScope &operator=(const TModuleScope &) = delete;

    private:
        TFormClassRegistry &FRegistry;
        QString FPrevious;
    };

private:
    struct TEntry
    {
        TFormFactory Factory;
        QString Module;
    };

    QHash<QString, TEntry> FClasses;
    QString FCurrentModule;
    // The factories of a module live in its code: its forms must go before it is unloaded.
    QHash<QString, QList<QPointer<QWidget>>> FModuleForms;
};

// Registers a form class under its own class name.
template <class TForm> void RegisterFormClass(TFormClassRegistry &ARegistry = TFormClassRegistry::Instance())
{
    ARegistry.RegisterClass(QString::fromLatin1(TForm::staticMetaObject.className()),
                            [] { return static_cast<QWidget *>(new TForm()); });
}

template <class TForm> void UnRegisterFormClass(TFormClassRegistry &ARegistry = TFormClassRegistry::Instance())
{
    ARegistry.UnRegisterClass(QString::fromLatin1(TForm::staticMetaObject.className()));
}

// The class name of a form as lookups by class name compare it.
inline QString FormClassName(const QObject *AForm)
{
    return AForm ? QString::fromLatin1(AForm->metaObject()->className()) : QString();
}

// What a module (a shared library loaded through QPluginLoader) offers: its plugin object
// implements this and registers its form classes when the module manager has loaded it.
class IFormModule
{
public:
    virtual ~IFormModule() = default;
    virtual void RegisterFormClasses(TFormClassRegistry &ARegistry) = 0;
};

#define IFormModule_iid "Tallyhaul.IFormModule/1.0"
Q_DECLARE_INTERFACE(IFormModule, IFormModule_iid)
