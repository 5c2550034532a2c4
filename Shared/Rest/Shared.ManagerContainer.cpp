#include "Shared.ManagerContainer.h"

#include <cxxabi.h>

#include <cstdlib>

namespace {
TContainer *GManagerContainer = nullptr;
}

TContainer::~TContainer()
{
    // A manager may use another one while it shuts down, so the last built goes first.
    FFreeing = true;
    while (!FCreated.empty()) {
        std::shared_ptr<TSlot> slot = std::move(FCreated.back());
        FCreated.pop_back();
        slot->FInstance.reset();
    }
    FResolvers.clear();
}

std::shared_ptr<void> TContainer::ResolveErased(const std::type_info &intf)
{
    if (!FBuilt)
        throw EResolveException(QStringLiteral("Cannot resolve type: %1 (container not built)").arg(TypeName(intf)));
    auto found = FResolvers.find(std::type_index(intf));
    if (found == FResolvers.end())
        throw EResolveException(QStringLiteral("Cannot resolve type: %1").arg(TypeName(intf)));
    // Copies: a constructor that registers or resolves may change the map meanwhile.
    const std::shared_ptr<TSlot> slot = found->second.FSlot;
    const auto cast = found->second.FCast;
    if (!slot->FInstance) {
        if (FFreeing)
            throw EResolveException(
                QStringLiteral("Cannot resolve type: %1 (container is being freed)").arg(slot->FTypeName));
        if (slot->FBuilding)
            throw EResolveException(
                QStringLiteral("Cannot resolve type: %1 (its construction needs itself)").arg(slot->FTypeName));
        slot->FBuilding = true;
        try {
            slot->FInstance = slot->FFactory();
        } catch (...) {
            slot->FBuilding = false;
            throw;
        }
        slot->FBuilding = false;
        FCreated.push_back(slot);
    }
    return cast(slot->FInstance);
}

QString TContainer::TypeName(const std::type_info &type)
{
    int status = 0;
    char *demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

void CreateManagerContainer()
{
    // A container already stored is not freed (its owner frees it).
    GManagerContainer = new TContainer();
}

TContainer *ManagerContainer()
{
    return GManagerContainer;
}

void FreeManagerContainer()
{
    // The variable stays set while the singletons are released, so their destructors can
    // still reach managers that are alive.
    delete GManagerContainer;
    GManagerContainer = nullptr;
}
