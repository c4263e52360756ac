#include "admin/PasswordRules.h"

#include "platform/ProfileFile.h"

namespace tombolix {

bool settingsFileKeepsPassword(const QString& password) {
    // Written and read back in memory by the same rules as the real file.
    ProfileFile scratch{QString()};
    const QString section = QStringLiteral("config");
    const QString key = QStringLiteral("PassWord");
    scratch.writeString(section, key, password);
    return scratch.readString(section, key, QString()) == password;
}

} // namespace tombolix
