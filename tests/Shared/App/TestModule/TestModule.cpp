/*
 * Builds two form classes of a test plugin and registers both with a form class registry. Each
 * call bumps a dynamic property, so a test can count the registrations.
 */
#include "TestModule.h"

TfrmTestModulePage::TfrmTestModulePage(QWidget *AParent) : TfrmClientBase(AParent)
{
    setWindowTitle(QStringLiteral("Module page"));
}

TfrmTestModuleEdit::TfrmTestModuleEdit(QWidget *AParent) : TfrmBaseEdit(AParent)
{
    setWindowTitle(QStringLiteral("Module edit"));
}

void TTestModule::RegisterFormClasses(TFormClassRegistry &ARegistry)
{
    RegisterFormClass<TfrmTestModulePage>(ARegistry);
    RegisterFormClass<TfrmTestModuleEdit>(ARegistry);
    setProperty("RegistrationCount", property("RegistrationCount").toInt() + 1);
}
