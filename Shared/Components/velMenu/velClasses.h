#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The small component and action model the menu classes stand on: owned components that are
// told when a sibling goes, persistent objects that copy into each other, owned collections,
// and actions whose links are told of each property change before the action stores it.

class EvelError : public std::exception
{
public:
    explicit EvelError(const QString &AMessage) : FMessage(AMessage), FUtf8(AMessage.toUtf8()) {}
    const QString &Message() const noexcept { return FMessage; }
    const char *what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// An index outside a list's bounds.
class EvelArgumentOutOfRange : public EvelError
{
public:
    using EvelError::EvelError;
};

// "Cannot assign a <source> to a <destination>".
class EvelAssignError : public EvelError
{
public:
    using EvelError::EvelError;
};

// "List index out of bounds (<index>)".
class EvelListError : public EvelError
{
public:
    using EvelError::EvelError;
};

[[noreturn]] void RaiseListIndexError(int AIndex);

// An event handler with an identity. Copies of one handler share its code identity, so a
// client can tell whether its handler is the action's; handlers built from the same routine
// for different receivers can be given the same code key.
template <typename... Args> class TvelEvent
{
public:
    using THandler = std::function<void(Args...)>;

    TvelEvent() = default;
    TvelEvent(std::nullptr_t) {}
    TvelEvent(THandler AHandler, const void *ACode = nullptr)
        : FHandler(std::make_shared<THandler>(std::move(AHandler)))
    {
        FCode = ACode ? ACode : FHandler.get();
    }

    bool Assigned() const { return FHandler && *FHandler; }
    const void *Code() const { return FCode; }
    void operator()(Args... AArgs) const
    {
        if (Assigned())
            (*FHandler)(std::forward<Args>(AArgs)...);
    }
    bool operator==(const TvelEvent &AOther) const { return FCode == AOther.FCode && FHandler == AOther.FHandler; }

private:
    std::shared_ptr<THandler> FHandler;
    const void *FCode = nullptr;
};

class TvelComponent;
using TvelNotifyEvent = TvelEvent<TvelComponent *>;
using TvelHintEvent = TvelEvent<QString &, bool &>;

using TShortCut = int;
using TImageIndex = int;
using THelpContext = int;

class TvelPersistent
{
public:
    virtual ~TvelPersistent() = default;
    virtual QString ClassName() const = 0;
    // Copies Source into this object; by default Source decides through its AssignTo.
    virtual void Assign(const TvelPersistent *Source);
    // Copies this object into Dest; by default that is an assignment error.
    virtual void AssignTo(TvelPersistent *Dest) const;

protected:
    [[noreturn]] void AssignError(const TvelPersistent *Source) const;
};

enum TvelOperation { opInsert, opRemove };

// How a text or a picture sits in its box, for every component that aligns one.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

// A component belongs to its owner, which frees it; when an owned component goes, the owner
// and every component it owns hear of it through Notification. Weak references to components
// are QPointers, which read as none once the component is freed.
class TvelComponent : public QObject, public TvelPersistent
{
public:
    explicit TvelComponent(TvelComponent *AOwner = nullptr);
    ~TvelComponent() override;

    QString ClassName() const override { return QStringLiteral("TvelComponent"); }

    TvelComponent *Owner() const { return FOwner; }
    QString Name() const { return objectName(); }
    void SetName(const QString &Value) { setObjectName(Value); }
    qintptr Tag() const { return FTag; }
    void SetTag(qintptr Value) { FTag = Value; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TvelComponent *Components(int Index) const;

    // Set while the component is read from a stored form; an item bound to a loading action
    // copies only the values it still holds at their defaults.
    bool Loading() const { return FLoading; }
    void SetLoading(bool Value) { FLoading = Value; }
    bool Designing() const { return FDesigning; }
    void SetDesigning(bool Value) { FDesigning = Value; }
    bool IsDestroying() const { return FDestroying; }

    virtual void Notification(TvelComponent *AComponent, TvelOperation Operation);

protected:
    // Frees the owned components and tells the owner's components that this one goes.
    // Derived destructors call it first, so the others see this component with its full type.
    void Destroying();

private:
    void InsertComponent(TvelComponent *AComponent);
    void RemoveComponent(TvelComponent *AComponent);

    TvelComponent *FOwner = nullptr;
    std::vector<TvelComponent *> FComponents;
    qintptr FTag = 0;
    bool FLoading = false;
    bool FDesigning = false;
    bool FDestroying = false;
};

class TvelCollection;

class TvelCollectionItem : public TvelPersistent
{
public:
    explicit TvelCollectionItem(TvelCollection *ACollection) : FCollection(ACollection) {}
    QString ClassName() const override { return QStringLiteral("TvelCollectionItem"); }
    TvelCollection *Collection() const { return FCollection; }
    int Index() const;
    virtual QString DisplayName() const { return ClassName(); }

private:
    TvelCollection *FCollection;
};

// An ordered collection that owns its items.
class TvelCollection : public TvelPersistent
{
public:
    explicit TvelCollection(TvelPersistent *AOwner) : FOwner(AOwner) {}
    ~TvelCollection() override = default;
    TvelCollection(const TvelCollection &) = delete;
    TvelCollection &operator=(const TvelCollection &) = delete;

    QString ClassName() const override { return QStringLiteral("TvelCollection"); }
    TvelPersistent *Owner() const { return FOwner; }
    int Count() const { return static_cast<int>(FItems.size()); }
    TvelCollectionItem *GetItem(int Index) const;
    int IndexOf(const TvelCollectionItem *AItem) const;
    void Delete(int Index);
    void Clear();
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

protected:
    template <typename T> T *AddItem()
    {
        auto item = std::make_unique<T>(this);
        T *raw = item.get();
        FItems.push_back(std::move(item));
        Changed();
        return raw;
    }
    virtual void Update(TvelCollectionItem *) {}

private:
    void Changed();

    TvelPersistent *FOwner;
    std::vector<std::unique_ptr<TvelCollectionItem>> FItems;
    int FUpdateCount = 0;
};

class TvelCustomAction;

// The link between one client and its action. The client's link answers whether the client
// still follows the action for a property (Is...Linked) and copies a new value when it does.
class TvelActionLink
{
public:
    explicit TvelActionLink(TvelComponent *AClient) : FClientComponent(AClient) {}
    virtual ~TvelActionLink();
    TvelActionLink(const TvelActionLink &) = delete;
    TvelActionLink &operator=(const TvelActionLink &) = delete;

    TvelCustomAction *Action() const { return FAction; }
    void SetAction(TvelCustomAction *Value);
    TvelComponent *ClientComponent() const { return FClientComponent; }

    // Runs the action with AComponent as the executing component.
    virtual bool Execute(TvelComponent *AComponent = nullptr);
    // Called after every change of the action.
    virtual void Change();
    TvelNotifyEvent OnChange;

    virtual bool IsCaptionLinked() const;
    virtual bool IsEnabledLinked() const;
    virtual bool IsHintLinked() const;
    virtual bool IsImageIndexLinked() const;
    virtual bool IsShortCutLinked() const;
    virtual bool IsVisibleLinked() const;
    virtual bool IsHelpContextLinked() const;
    virtual bool IsOnExecuteLinked() const;

    virtual void SetCaption(const QString &) {}
    virtual void SetEnabled(bool) {}
    virtual void SetHint(const QString &) {}
    virtual void SetImageIndex(TImageIndex) {}
    virtual void SetShortCut(TShortCut) {}
    virtual void SetVisible(bool) {}
    virtual void SetHelpContext(THelpContext) {}
    virtual void SetOnExecute(const TvelNotifyEvent &) {}

private:
    friend class TvelCustomAction;
    TvelComponent *FClientComponent;
    TvelCustomAction *FAction = nullptr;
};

// An action: caption, enabled, visible and the other common properties, its event handlers
// and the links of its clients. A property writer tells every link before it stores the
// value, so a link can compare its client with the old value; then Change runs.
class TvelCustomAction : public TvelComponent
{
public:
    explicit TvelCustomAction(TvelComponent *AOwner = nullptr);
    ~TvelCustomAction() override;

    QString ClassName() const override { return QStringLiteral("TvelCustomAction"); }
    void AssignTo(TvelPersistent *Dest) const override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString &Value);
    QString Category() const { return FCategory; }
    void SetCategory(const QString &Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value);
    TImageIndex ImageIndex() const { return FImageIndex; }
    void SetImageIndex(TImageIndex Value);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut Value);
    THelpContext HelpContext() const { return FHelpContext; }
    void SetHelpContext(THelpContext Value);

    TvelNotifyEvent OnExecute() const { return FOnExecute; }
    void SetOnExecute(const TvelNotifyEvent &Value);
    TvelHintEvent OnHint() const { return FOnHint; }
    void SetOnHint(const TvelHintEvent &Value) { FOnHint = Value; }
    TvelNotifyEvent OnUpdate() const { return FOnUpdate; }
    void SetOnUpdate(const TvelNotifyEvent &Value) { FOnUpdate = Value; }
    // Observers of the action as a whole; raised by Change before the links hear of it.
    TvelNotifyEvent OnChange;

    // The component that runs the action at the moment, while Execute runs.
    TvelComponent *ActionComponent() const { return FActionComponent; }
    void SetActionComponent(TvelComponent *Value) { FActionComponent = Value; }

    int ClientCount() const { return static_cast<int>(FClients.size()); }
    TvelActionLink *Clients(int Index) const { return FClients.at(static_cast<std::size_t>(Index)); }

    // Runs OnExecute; False when there is no handler.
    virtual bool Execute();
    // Runs OnUpdate; False when there is no handler.
    virtual bool Update();

protected:
    virtual void Change();
    // The links at this moment: a link may unbind itself while it is told.
    std::vector<TvelActionLink *> ClientsSnapshot() const { return FClients; }

private:
    friend class TvelActionLink;

    QString FCaption;
    QString FCategory;
    bool FEnabled = true;
    bool FVisible = true;
    QString FHint;
    TImageIndex FImageIndex = -1;
    TShortCut FShortCut = 0;
    THelpContext FHelpContext = 0;
    TvelNotifyEvent FOnExecute;
    TvelHintEvent FOnHint;
    TvelNotifyEvent FOnUpdate;
    TvelComponent *FActionComponent = nullptr;
    std::vector<TvelActionLink *> FClients;
};

// CompareText: equal ignoring the case of ASCII letters only.
bool SameTextAscii(const QString &A, const QString &B);
