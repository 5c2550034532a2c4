/*
 * Tests equality, receiver lookup and multicast removal for event handlers. A handler wraps either
 * an object with a member function or a callable. Object handlers compare by the object and method
 * pair, while callable handlers equal only their own copies. A multicast event invokes a list of
 * handlers and removes them by an equal handler or by owning object.
 */
#include "MethodPointer.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Not a QObject; both methods bump one counter, so a single count shows how many of its handlers
// ran.
class TPlain
{
public:
    void One(QObject *) { ++Calls; }
    void Two(QObject *) { ++Calls; }
    int Calls = 0;
};

// A QObject subclass, the only kind whose handlers report a receiver.
class TForm : public QObject
{
public:
    void One(QObject *) {}
};

// Handlers are known by object and method, or, made from a callable, by their copies; an
// unset handler equals only another unset one.
TEST(MethodPointerTest, IdentityOfHandlers)
{
    TPlain a;
    TPlain b;
    const auto lambda = [](QObject *) {};
    const TNotifyEvent fromLambda = lambda;
    const TNotifyEvent copyOfLambda = fromLambda;
    const struct
    {
        const char *Name;
        TNotifyEvent Left;
        TNotifyEvent Right;
        bool Equal;
    } cases[] = {
        {"same object and method", {&a, &TPlain::One}, {&a, &TPlain::One}, true},
        {"other method", {&a, &TPlain::One}, {&a, &TPlain::Two}, false},
        {"other object", {&a, &TPlain::One}, {&b, &TPlain::One}, false},
        {"a callable and its copy", fromLambda, copyOfLambda, true},
        {"the same callable made twice", fromLambda, TNotifyEvent(lambda), false},
        {"a callable and a method", fromLambda, {&a, &TPlain::One}, false},
        {"unset and nullptr", TNotifyEvent(), nullptr, true},
        {"unset and set", nullptr, {&a, &TPlain::One}, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.Left == c.Right, c.Equal) << c.Name;
    EXPECT_FALSE(TNotifyEvent(nullptr));
    EXPECT_TRUE(fromLambda);
}

TEST(MethodPointerTest, ReceiverIsKnownOnlyForAQObject)
{
    TPlain plain;
    TForm form;
    EXPECT_EQ(TNotifyEvent(&plain, &TPlain::One).Receiver(), nullptr);
    EXPECT_EQ(TNotifyEvent(&form, &TForm::One).Receiver(), &form);
    EXPECT_EQ(TNotifyEvent([](QObject *) {}).Receiver(), nullptr);
}

TEST(MethodPointerTest, MulticastRemovesACallableByItsCopyAndAnObjectWithAllItsMethods)
{
    TPlain a;
    TPlain b;
    QStringList calls;
    const TNotifyEvent anonymous = [&calls](QObject *) { calls << u"lambda"_s; };
    TMulticastEvent<QObject *> event;
    event.Add({&a, &TPlain::One});
    event.Add({&a, &TPlain::Two});
    event.Add(anonymous);
    event.Add({&b, &TPlain::One});
    // a runs both One and Two (Calls 2), b runs once, and the lambda runs once.
    event.Invoke(nullptr);
    EXPECT_EQ(a.Calls, 2);
    EXPECT_EQ(calls, QStringList{u"lambda"_s});

    event.Remove(anonymous);
    // Removes both of a's handlers. After the next invoke only b runs, so b reaches 2 while a and
    // the lambda keep their counts.
    event.RemoveObject(&a);
    event.Invoke(nullptr);
    EXPECT_EQ(a.Calls, 2);
    EXPECT_EQ(b.Calls, 2);
    EXPECT_EQ(calls.size(), 1);
}

} // namespace
