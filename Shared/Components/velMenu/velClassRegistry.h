#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

class TvelComponent;

// Classes that stored forms create by name: a name-to-factory list in registration order,
// filled by an explicit registration call at start-up. Main thread only.
template <typename TBase> class TvelClassRegistry
{
public:
    using TFactory = std::function<TBase *(TvelComponent *AOwner)>;

    // A name registered before keeps its first factory.
    void Register(const QString &AClassName, TFactory AFactory)
    {
        if (!Contains(AClassName))
            FEntries.emplace_back(AClassName, std::move(AFactory));
    }
    void Unregister(const QString &AClassName)
    {
        std::erase_if(FEntries, [&AClassName](const auto &entry) { return entry.first == AClassName; });
    }
    void Clear() { FEntries.clear(); }
    bool Contains(const QString &AClassName) const
    {
        for (const auto &entry : FEntries)
            if (entry.first == AClassName)
                return true;
        return false;
    }
    // A new object of the named class, or none when the name is not registered.
    TBase *Create(const QString &AClassName, TvelComponent *AOwner) const
    {
        for (const auto &entry : FEntries)
            if (entry.first == AClassName)
                return entry.second(AOwner);
        return nullptr;
    }
    QStringList Names() const
    {
        QStringList names;
        for (const auto &entry : FEntries)
            names.append(entry.first);
        return names;
    }

private:
    std::vector<std::pair<QString, TFactory>> FEntries;
};
