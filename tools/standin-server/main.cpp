#include "StandinCommandLine.h"
#include "StandinFarmServer.h"

#include <QCoreApplication>

#include <cstdio>

// The stand-in farm server as a program: prints "PORT=<port>" first, then every request and
// push-channel frame, until it is stopped (Ctrl-C or a signal).
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("StandinFarmServer"));
    TStandinOptions options;
    bool help = false;
    QString error;
    if (!ParseStandinCommandLine(app.arguments(), options, help, error)) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(error), qPrintable(StandinUsage()));
        return 2;
    }
    if (help) {
        std::printf("%s", qPrintable(StandinUsage()));
        return 0;
    }
    TStandinFarmServer server(options);
    if (!server.Start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("PORT=%u\n", unsigned(server.Port()));
    std::printf("Stand-in farm server on %s: REST under %s, push channel on %s, user %s.\n",
                qPrintable(server.ServerUrl()), KStandinRestRoot, KStandinChannelPath, KStandinUser);
    std::fflush(stdout);
    return app.exec();
}
