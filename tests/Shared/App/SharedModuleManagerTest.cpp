/*
 * Checks TSharedModuleManager against a test module built for the suite: which names find its
 * file, case-insensitive reuse of one module record, use counts, failure texts, and what unloading
 * does to the form classes the module registered. Each test runs with the module's folder as
 * current directory, restored afterwards, and Watch counts the manager's update events. The
 * default manager keeps a module loaded until it is destroyed, while TUnloadingModuleManager
 * unloads at zero uses.
 */
#include "QtPrinters.h"
#include "Shared.FormClassRegistry.h"
#include "Shared.ModuleManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// TEST_MODULE_FILE is defined by the build and gives the module's path.
const QString ModuleFile = QStringLiteral(TEST_MODULE_FILE);
const QString PageClass = u"TfrmTestModulePage"_s;
const QString EditClass = u"TfrmTestModuleEdit"_s;

// A manager that lets a module go when its last use ends.
class TUnloadingModuleManager : public TSharedModuleManager
{
protected:
    // Returning false makes the module unload when its use count drops to zero.
    bool KeepModuleLoaded() override { return false; }
};

// Runs in the module's folder (names without folder are relative to it) and counts the
// manager's update events.
class ModuleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPreviousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(QFileInfo(ModuleFile).absolutePath()));
    }
    void TearDown() override { QDir::setCurrent(FPreviousFolder); }

    void Watch(ISharedModuleManager &AManager)
    {
        // Each update event adds one to Updates.
        AManager.SetOnUpdateModuleManager([this](ISharedModuleManager *) { ++Updates; });
    }

    static int RegistrationCount(const TModule *AModule)
    {
        // Reads a dynamic property that the loaded module sets on its instance. It gives 0 when
        // there is no module or no loaded instance.
        return AModule && AModule->Instance() ? AModule->Instance()->property("RegistrationCount").toInt() : 0;
    }

    int Updates = 0;

private:
    QString FPreviousFolder;
};

} // namespace

TEST_F(ModuleManagerTest, TheNamesAServerMayGiveFindTheModuleFile)
{
    const QString expected = QFileInfo(ModuleFile).canonicalFilePath();
    // mid(3) drops the first three characters of the base file name, leaving the name a server
    // would send.
    const QString base = QFileInfo(ModuleFile).completeBaseName().mid(3); // without "lib"
    // A .bpl suffix in either case, no suffix, the real file name and the full path all lead to
    // the same file.
    const QStringList found = {base + u".bpl"_s, base.toUpper() + u".BPL"_s, base, QFileInfo(ModuleFile).fileName(),
                               ModuleFile};
    for (const QString &name : found)
        EXPECT_EQ(QFileInfo(TSharedModuleManager::FindModuleFile(name)).canonicalFilePath(), expected)
            << qPrintable(name);
    // An unknown name, an empty name and "." find nothing.
    for (const QString &name : {u"Other.bpl"_s, u""_s, u"."_s})
        EXPECT_TRUE(TSharedModuleManager::FindModuleFile(name).isEmpty()) << qPrintable(name);
}

TEST_F(ModuleManagerTest, AnEmptyNameNeedsNothingAndFiresNothing)
{
    TSharedModuleManager manager;
    Watch(manager);
    // An empty name succeeds at both load and unload but adds no module and fires no update.
    EXPECT_TRUE(manager.LoadModule(QString()));
    EXPECT_TRUE(manager.UnloadModule(QString()));
    EXPECT_EQ(Updates, 0);
    EXPECT_TRUE(manager.GetModules().isEmpty());
}

TEST_F(ModuleManagerTest, OneNameInTwoCasesIsOneModuleLoadedOnce)
{
    TSharedModuleManager manager;
    Watch(manager);
    // The second load, in another case, reuses the first record. The stored name keeps the first
    // spelling, the use count reaches 2, the module registers its classes once, and each load
    // fires an update.
    EXPECT_TRUE(manager.LoadModule(u"TESTMODULE.BPL"_s));
    EXPECT_TRUE(manager.LoadModule(u"testmodule.bpl"_s));

    ASSERT_EQ(manager.GetModules().size(), 1);
    const TModule *module = manager.GetModules().first();
    EXPECT_EQ(module->ModuleName(), u"TESTMODULE.BPL"_s);
    EXPECT_TRUE(module->Loaded());
    EXPECT_EQ(module->UseCount(), 2);
    EXPECT_EQ(RegistrationCount(module), 1);
    EXPECT_EQ(Updates, 2);
    EXPECT_TRUE(manager.IsModuleLoaded(u"TestModule.bpl"_s));
    EXPECT_FALSE(manager.IsModuleLoaded(u"Other.bpl"_s));

    const TFormClassRegistry &registry = TFormClassRegistry::Instance();
    // The registry records the module name in lower case.
    EXPECT_EQ(registry.ModuleOf(PageClass), u"testmodule.bpl"_s);
    EXPECT_EQ(registry.ModuleOf(EditClass), u"testmodule.bpl"_s);
}

TEST_F(ModuleManagerTest, LoadFailuresGiveTheirTextAndAFailedLoadStillCountsAUse)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile broken(folder.filePath(u"Broken.bpl"_s));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a module");
    broken.close();
    // Gone.bpl exists when the modules folder is set and is removed before it is loaded.
    QFile(folder.filePath(u"Gone.bpl"_s)).open(QIODevice::WriteOnly);

    TSharedModuleManager manager;
    Watch(manager);
    const QString prefix = folder.path() + u'/';
    manager.SetModulesFolder(folder.path());
    ASSERT_TRUE(QFile::remove(folder.filePath(u"Gone.bpl"_s)));

    struct TCase
    {
        QString Name;
        QString Error;
        bool Registered;
    };
    // The three files give three different texts. A missing file is not recorded, while the broken
    // file and the removed file stay listed with one use.
    const TCase cases[] = {
        {u"Nothere.bpl"_s, u"Package \"%1Nothere.bpl\" not found!"_s.arg(prefix), false},
        {u"Broken.bpl"_s, u"Cannot load package \"%1Broken.bpl\"!"_s.arg(prefix), true},
        {u"Gone.bpl"_s, u"Package not found :\"%1Gone.bpl\"!"_s.arg(prefix), true},
    };
    for (const TCase &c : cases) {
        const int updates = Updates;
        EXPECT_FALSE(manager.LoadModule(c.Name)) << qPrintable(c.Name);
        EXPECT_EQ(manager.GetLastErrorStr(), c.Error);
        // Each failed load fires exactly one update.
        EXPECT_EQ(Updates, updates + 1);
        EXPECT_FALSE(manager.IsModuleLoaded(c.Name));
        const QList<TModule *> modules = manager.GetModules();
        const auto module =
            std::find_if(modules.begin(), modules.end(), [&c](const TModule *m) { return m->ModuleName() == c.Name; });
        EXPECT_EQ(module != modules.end(), c.Registered) << qPrintable(c.Name);
        if (module != modules.end()) {
            EXPECT_EQ((*module)->UseCount(), 1) << qPrintable(c.Name);
        }
    }
}

TEST_F(ModuleManagerTest, AModuleStaysLoadedAfterItsLastUseUntilTheManagerGoes)
{
    TFormClassRegistry &registry = TFormClassRegistry::Instance();
    QPointer<QWidget> form;
    {
        TSharedModuleManager manager;
        ASSERT_TRUE(manager.LoadModule(u"TestModule.bpl"_s));
        form = registry.CreateForm(PageClass);
        // Watching starts after the load, so Updates counts only the unload.
        Watch(manager);
        // With the default manager, unloading the last use returns false. The count goes to 0, but
        // the module stays loaded, its classes stay registered and no update fires.
        EXPECT_FALSE(manager.UnloadModule(u"TestModule.bpl"_s));
        EXPECT_EQ(manager.GetModules().first()->UseCount(), 0);
        EXPECT_TRUE(manager.IsModuleLoaded(u"TestModule.bpl"_s));
        EXPECT_TRUE(registry.IsRegistered(PageClass));
        EXPECT_EQ(Updates, 0);
    }
    // Destroying the manager unloads the module, which unregisters both classes and deletes the
    // form it created.
    EXPECT_FALSE(registry.IsRegistered(PageClass));
    EXPECT_FALSE(registry.IsRegistered(EditClass));
    EXPECT_TRUE(form.isNull());
}

TEST_F(ModuleManagerTest, AReleasedModuleTakesItsClassesAndFormsAndLoadsAgainLater)
{
    TFormClassRegistry &registry = TFormClassRegistry::Instance();
    TUnloadingModuleManager manager;
    Watch(manager);
    ASSERT_TRUE(manager.LoadModule(u"TestModule.bpl"_s));
    ASSERT_TRUE(manager.LoadModule(u"TestModule.bpl"_s));
    QPointer<QWidget> page = registry.CreateForm(PageClass);
    ASSERT_TRUE(page);
    EXPECT_EQ(FormClassName(page), PageClass);

    // After two loads, the first unload leaves one use, so the module and its page survive.
    manager.UnloadModule(u"TestModule.bpl"_s);
    EXPECT_TRUE(manager.IsModuleLoaded(u"TestModule.bpl"_s));
    EXPECT_TRUE(page);
    manager.UnloadModule(u"TestModule.bpl"_s);
    EXPECT_FALSE(manager.IsModuleLoaded(u"TestModule.bpl"_s));
    // Two loads and two unloads give four updates. The last unload deletes the page and
    // unregisters the class.
    EXPECT_EQ(Updates, 4);
    EXPECT_TRUE(page.isNull());
    EXPECT_FALSE(registry.IsRegistered(PageClass));
    EXPECT_THROW(registry.CreateForm(PageClass), EClassNotFound);
    ASSERT_EQ(manager.GetModules().size(), 1);
    // The record remains after unloading, with no instance.
    EXPECT_EQ(manager.GetModules().first()->Instance(), nullptr);

    // Loading again, in lower case, reuses that record and registers the classes anew. The created
    // form is deleted at once.
    ASSERT_TRUE(manager.LoadModule(u"testmodule.bpl"_s));
    EXPECT_TRUE(registry.IsRegistered(PageClass));
    delete registry.CreateForm(EditClass);
}
