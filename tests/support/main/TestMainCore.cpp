#include <QCoreApplication>
#include <gtest/gtest.h>

// Library tests run under a QCoreApplication so timers, queued calls and sockets work.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
