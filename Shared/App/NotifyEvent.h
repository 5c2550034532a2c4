#pragma once

#include "RestServer.Base.BusyManager.Intf.h"

#include <QList>

#include <utility>

// A multicast notify event: handlers run in the order they were added. Add returns a handle
// for Remove. Main thread only.
class TNotifyEventList
{
public:
    int Add(TNotifyEvent AHandler)
    {
        FHandlers.append({++FLastHandle, std::move(AHandler)});
        return FLastHandle;
    }
    void Remove(int AHandle)
    {
        FHandlers.removeIf([AHandle](const auto &H) { return H.first == AHandle; });
    }
    int Count() const { return static_cast<int>(FHandlers.size()); }
    // Runs over a copy, so a handler may add or remove handlers.
    void Invoke(QObject *ASender) const
    {
        const auto Handlers = FHandlers;
        for (const auto &H : Handlers)
            if (H.second)
                H.second(ASender);
    }

private:
    QList<std::pair<int, TNotifyEvent>> FHandlers;
    int FLastHandle = 0;
};
