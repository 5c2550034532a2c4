/*
 * Checks the global manager container: it is created, implementations are registered for one or
 * more interfaces, Build is called, and ResolveManager then creates each singleton on its first
 * request and returns the same instance for every interface it was registered under.
 * FreeManagerContainer frees singletons in reverse creation order while resolution still works,
 * and it resets ManagerContainer() to null. GLog records each creation and destruction, so tests
 * can check both order and laziness.
 */
#include "Shared.ManagerContainer.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

QStringList GLog;

struct IAlpha
{
    virtual ~IAlpha() = default;
    virtual QString Name() const = 0;
};

struct IBeta
{
    virtual ~IBeta() = default;
    virtual int Number() const = 0;
};

struct IGamma
{
    virtual ~IGamma() = default;
};

// Implements two interfaces with one instance; the second base sits at a non-zero offset,
// so a wrong cast would show as a wrong Number().
class TAlphaBeta : public IAlpha, public IBeta
{
public:
    TAlphaBeta() { GLog << QStringLiteral("create AlphaBeta"); }
    ~TAlphaBeta() override { GLog << QStringLiteral("free AlphaBeta"); }
    QString Name() const override { return QStringLiteral("alpha"); }
    int Number() const override { return 42; }
};

// Resolves IAlpha while it is built and again while it is freed.
class TGamma : public IGamma
{
public:
    // Resolving IAlpha in the constructor makes TAlphaBeta the first instance created; the
    // destructor resolves it again, so it must run while that instance and the container still
    // exist.
    TGamma() : FAlpha(ResolveManager<IAlpha>()) { GLog << QStringLiteral("create Gamma"); }
    ~TGamma() override { GLog << QStringLiteral("free Gamma with ") + ResolveManager<IAlpha>()->Name(); }
    std::shared_ptr<IAlpha> FAlpha;
};

struct ISelf
{
    virtual ~ISelf() = default;
};

class TSelf : public ISelf
{
public:
    // Resolving its own interface while being built must fail with EResolveException rather than
    // recurse.
    TSelf() { ResolveManager<ISelf>(); }
};

class ManagerContainerTest : public ::testing::Test
{
protected:
    void SetUp() override { GLog.clear(); }
    // The freeing test frees the container itself, so this call then meets no container and must
    // accept that.
    void TearDown() override { FreeManagerContainer(); }
};

TEST_F(ManagerContainerTest, SingletonIsBuiltLazilyOnceAndSharedAcrossItsInterfaces)
{
    CreateManagerContainer();
    ManagerContainer()->RegisterSingleton<TAlphaBeta, IAlpha, IBeta>();
    ManagerContainer()->Build();
    // Registering and building create nothing; the first resolve does.
    EXPECT_TRUE(GLog.isEmpty());

    std::shared_ptr<IBeta> beta = ResolveManager<IBeta>();
    std::shared_ptr<IAlpha> alpha = ResolveManager<IAlpha>();
    EXPECT_EQ(beta->Number(), 42);
    EXPECT_EQ(alpha->Name(), QStringLiteral("alpha"));
    // Both interfaces lead back to the single TAlphaBeta instance, created once.
    EXPECT_EQ(dynamic_cast<TAlphaBeta *>(alpha.get()), dynamic_cast<TAlphaBeta *>(beta.get()));
    EXPECT_EQ(ResolveManager<IAlpha>(), alpha);
    EXPECT_EQ(GLog, QStringList{QStringLiteral("create AlphaBeta")});
}

TEST_F(ManagerContainerTest, FreeingReleasesSingletonsInReverseOrderAndClearsTheVariable)
{
    CreateManagerContainer();
    ManagerContainer()->RegisterSingleton<TAlphaBeta, IAlpha>();
    ManagerContainer()->RegisterSingleton<TGamma, IGamma>();
    ManagerContainer()->Build();
    ResolveManager<IGamma>();
    FreeManagerContainer();

    EXPECT_EQ(ManagerContainer(), nullptr);
    // Gamma was created second and is freed first, and its destructor still resolves IAlpha to the
    // living TAlphaBeta.
    EXPECT_EQ(GLog, (QStringList{QStringLiteral("create AlphaBeta"), QStringLiteral("create Gamma"),
                                 QStringLiteral("free Gamma with alpha"), QStringLiteral("free AlphaBeta")}));
}

TEST_F(ManagerContainerTest, ResolutionErrorsAreClear)
{
    EXPECT_THROW(ResolveManager<IAlpha>(), EResolveException);

    CreateManagerContainer();
    ManagerContainer()->RegisterSingleton<TAlphaBeta, IAlpha>();
    ManagerContainer()->RegisterSingleton<TSelf, ISelf>();
    try {
        ResolveManager<IAlpha>();
        FAIL() << "resolved before the build";
    } catch (const EResolveException &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("IAlpha"))) << e.what();
    }
    ManagerContainer()->Build();
    try {
        ResolveManager<IBeta>();
        FAIL() << "resolved an unregistered interface";
    } catch (const EResolveException &e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot resolve type: "))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("IBeta"))) << e.what();
    }
    EXPECT_THROW(ResolveManager<ISelf>(), EResolveException);
    // TAlphaBeta was never created, since resolving IAlpha before Build failed.
    EXPECT_TRUE(GLog.isEmpty());
}

} // namespace
