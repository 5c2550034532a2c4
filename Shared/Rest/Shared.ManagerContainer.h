#pragma once

// The container that builds and owns the program's managers, resolved by interface.

#include "SysUtils.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

// Raised when an interface cannot be resolved: never registered, container not built,
// no container, or a singleton whose construction needs itself.
class EResolveException : public Exception
{
public:
    using Exception::Exception;
};

// The registry of the client's managers: each registered class is built lazily, once, on
// the first resolution of any interface it was registered for, and the container owns that
// instance until it is destroyed (singletons are released in the reverse order of creation).
class TContainer
{
public:
    TContainer() = default;
    TContainer(const TContainer &) = delete;
    TContainer &operator=(const TContainer &) = delete;
    ~TContainer();

    // Registers TImpl (built by its parameterless constructor) as the singleton behind every
    // interface in TIntfs. A later registration of the same interface replaces the earlier one.
    template <class TImpl, class... TIntfs> void RegisterSingleton()
    {
        static_assert(sizeof...(TIntfs) > 0, "name at least one interface");
        static_assert((std::is_base_of_v<TIntfs, TImpl> && ...), "the class must implement every interface");
        auto slot = std::make_shared<TSlot>();
        slot->FTypeName = TypeName(typeid(TImpl));
        slot->FFactory = [] { return std::static_pointer_cast<void>(std::make_shared<TImpl>()); };
        (AddResolver<TImpl, TIntfs>(slot), ...);
    }

    // Ends the registration; resolving is allowed from now on.
    void Build() { FBuilt = true; }
    bool IsBuilt() const { return FBuilt; }

    template <class TIntf> std::shared_ptr<TIntf> Resolve()
    {
        return std::static_pointer_cast<TIntf>(ResolveErased(typeid(TIntf)));
    }

    template <class TIntf> bool IsRegistered() const { return FResolvers.count(std::type_index(typeid(TIntf))) > 0; }

private:
    struct TSlot
    {
        QString FTypeName;
        std::function<std::shared_ptr<void>()> FFactory;
        // The instance as the class itself, erased; the resolvers cast it to each interface.
        std::shared_ptr<void> FInstance;
        bool FBuilding = false;
    };

    struct TResolver
    {
        std::shared_ptr<TSlot> FSlot;
        // Turns the erased class pointer into a pointer to the interface, erased again.
        std::function<std::shared_ptr<void>(const std::shared_ptr<void> &)> FCast;
    };

    template <class TImpl, class TIntf> void AddResolver(const std::shared_ptr<TSlot> &slot)
    {
        FResolvers[std::type_index(typeid(TIntf))] = TResolver{slot, [](const std::shared_ptr<void> &instance) {
                                                                   std::shared_ptr<TIntf> intf =
                                                                       std::static_pointer_cast<TImpl>(instance);
                                                                   return std::static_pointer_cast<void>(intf);
                                                               }};
    }

    std::shared_ptr<void> ResolveErased(const std::type_info &intf);
    static QString TypeName(const std::type_info &type);

    std::map<std::type_index, TResolver> FResolvers;
    // Slots in the order their instances were built, so they are released in reverse.
    std::vector<std::shared_ptr<TSlot>> FCreated;
    bool FBuilt = false;
    // Set while the destructor releases the singletons: live ones still resolve, none is built.
    bool FFreeing = false;
};

// The process-wide container; none before CreateManagerContainer and after FreeManagerContainer.
void CreateManagerContainer();
TContainer *ManagerContainer();
void FreeManagerContainer();

// The accessor every manager unit repeats: resolve the interface from the global container.
template <class TIntf> std::shared_ptr<TIntf> ResolveManager()
{
    TContainer *container = ManagerContainer();
    if (!container)
        throw EResolveException(QStringLiteral("Manager container not created"));
    return container->Resolve<TIntf>();
}
