#pragma once

#include "Shared.FormClassRegistry.h"
#include "fClient.Base.h"
#include "fClient.BaseEdit.h"

#include <QObject>

// A tab page of the module.
class TfrmTestModulePage : public TfrmClientBase
{
    Q_OBJECT
public:
    explicit TfrmTestModulePage(QWidget *AParent = nullptr);
};

// An edit dialog of the module.
class TfrmTestModuleEdit : public TfrmBaseEdit
{
    Q_OBJECT
public:
    explicit TfrmTestModuleEdit(QWidget *AParent = nullptr);
};

// The module's plugin object; its property "RegistrationCount" counts the registrations it made.
class TTestModule : public QObject, public IFormModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IFormModule_iid FILE "TestModule.json")
    Q_INTERFACES(IFormModule)
public:
    void RegisterFormClasses(TFormClassRegistry &ARegistry) override;
};
