#pragma once

// The program's own settings: the per-user values stored under the program kind's name and the
// place of the remembered-login file.

#include <QString>

#include <optional>

class TProgramSettings
{
public:
    // "ServerAddress": the server of the last login the user asked to remember; nothing when
    // none is stored.
    static std::optional<QString> ServerAddress();
    // Stores the address when it differs from the stored one; settings that cannot be written
    // are left as they are.
    static void SetServerAddress(const QString &AAddress);

    // "RobotFileDir": the folder of the last uploaded robot file, with its trailing separator.
    static std::optional<QString> RobotFileDir();
    static void SetRobotFileDir(const QString &AFolder);

    // LOCALAPPDATA when it is set, else the per-user data folder, followed by "QORClient.ini".
    static QString RememberedLoginFileName();
};
