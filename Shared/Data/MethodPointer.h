#pragma once

// The event vocabulary of the whole program: handlers bound to an object and a method (or to
// any callable), multicast events over them, and the notify event every layer shares.

#include <QObject>

#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

// A handler bound to one object and one of its methods. Two handlers are equal when they
// name the same object and the same method, so a caller can remove a handler it added by
// building it again from the same object and method. A handler made from any other callable
// (a lambda) is equal only to its own copies.
template <class... TArgs> class TMethodPointer
{
public:
    TMethodPointer() = default;
    TMethodPointer(std::nullptr_t) {}

    template <class F>
    requires(std::is_invocable_v<F &, TArgs...> && !std::is_same_v<std::remove_cvref_t<F>, TMethodPointer>)
        TMethodPointer(F AFunc)
        : FInvoke(std::move(AFunc))
    {
        if (FInvoke)
            FIdentity = std::make_shared<const char>('\0');
    }

    template <class T>
    TMethodPointer(T *AObject, void (T::*AMethod)(TArgs...))
        : FData(AObject), FClass(&typeid(T)),
          FInvoke([AObject, AMethod](TArgs... AArgs) { (AObject->*AMethod)(AArgs...); })
    {
        StoreCode(AMethod);
        StoreReceiver(AObject);
    }

    template <class T>
    TMethodPointer(const T *AObject, void (T::*AMethod)(TArgs...) const)
        : FData(AObject), FClass(&typeid(T)),
          FInvoke([AObject, AMethod](TArgs... AArgs) { (AObject->*AMethod)(AArgs...); })
    {
        StoreCode(AMethod);
        StoreReceiver(AObject);
    }

    // Whether the handler is set (a default-constructed one is not, and is never invoked).
    bool Assigned() const { return static_cast<bool>(FInvoke); }
    explicit operator bool() const { return Assigned(); }
    const void *Data() const { return FData; }
    // The handler's object when it is a QObject, so a registry can drop the handler when
    // the object is destroyed; else none.
    QObject *Receiver() const { return FReceiver; }

    void Invoke(TArgs... AArgs) const
    {
        if (FInvoke)
            FInvoke(AArgs...);
    }
    void operator()(TArgs... AArgs) const { Invoke(AArgs...); }

    friend bool operator==(const TMethodPointer &A, const TMethodPointer &B)
    {
        if (!A.Assigned() || !B.Assigned())
            return A.Assigned() == B.Assigned();
        if (A.FIdentity || B.FIdentity)
            return A.FIdentity == B.FIdentity;
        return A.FData == B.FData && *A.FClass == *B.FClass && std::memcmp(A.FCode, B.FCode, sizeof(FCode)) == 0;
    }

private:
    // The Itanium ABI represents any pointer to member function as two words; the bytes of
    // the pointer identify the method, the class's type info keeps classes apart.
    template <class TMethod> void StoreCode(TMethod AMethod)
    {
        static_assert(sizeof(TMethod) <= sizeof(FCode), "pointer to member function larger than expected");
        std::memcpy(FCode, &AMethod, sizeof(TMethod));
    }

    template <class T> void StoreReceiver(const T *AObject)
    {
        if constexpr (std::is_base_of_v<QObject, T>)
            FReceiver = const_cast<T *>(AObject);
    }

    const void *FData = nullptr;
    const std::type_info *FClass = nullptr;
    QObject *FReceiver = nullptr;
    // Set for a handler made from a callable: what its copies share.
    std::shared_ptr<const char> FIdentity;
    unsigned char FCode[2 * sizeof(void *)] = {};
    std::function<void(TArgs...)> FInvoke;
};

// A multicast event: any number of handlers, invoked in the order they were added. A
// handler may add or remove handlers while the event runs: handlers added then wait for the
// next invocation, handlers removed then are not called any more, and the invocation in
// progress stays valid even when the event itself is destroyed by a handler.
template <class... TArgs> class TMulticastEvent
{
public:
    using THandler = TMethodPointer<TArgs...>;

    void Add(const THandler &AHandler)
    {
        if (AHandler.Assigned())
            FHandlers.push_back(std::make_shared<TEntry>(TEntry{AHandler, false}));
    }

    // Removes one registration of the handler (the earliest), if any.
    void Remove(const THandler &AHandler)
    {
        for (auto it = FHandlers.begin(); it != FHandlers.end(); ++it) {
            if ((*it)->FHandler == AHandler) {
                (*it)->FRemoved = true;
                FHandlers.erase(it);
                return;
            }
        }
    }

    // Removes every registration of a handler bound to that object.
    void RemoveObject(const void *AObject)
    {
        for (auto it = FHandlers.begin(); it != FHandlers.end();) {
            if ((*it)->FHandler.Data() == AObject) {
                (*it)->FRemoved = true;
                it = FHandlers.erase(it);
            } else
                ++it;
        }
    }

    // Whether invoking would reach at least one handler.
    bool CanInvoke() const { return !FHandlers.empty(); }

    void Clear()
    {
        for (const auto &entry : FHandlers)
            entry->FRemoved = true;
        FHandlers.clear();
    }

    void Invoke(TArgs... AArgs) const
    {
        // Walk a copy: handlers may change (or end) this event while they run.
        const std::vector<std::shared_ptr<TEntry>> snapshot = FHandlers;
        for (const auto &entry : snapshot)
            if (!entry->FRemoved)
                entry->FHandler.Invoke(AArgs...);
    }

private:
    struct TEntry
    {
        THandler FHandler;
        bool FRemoved;
    };

    std::vector<std::shared_ptr<TEntry>> FHandlers;
};

// The notify event of every layer: the handler learns which object sent it.
using TNotifyEvent = TMethodPointer<QObject *>;
