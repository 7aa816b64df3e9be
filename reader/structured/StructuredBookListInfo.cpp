// The container's information texts and the user-data file beside the book.
#include "reader/structured/StructuredBookListInfo.h"

#include "reader/engine/records/UserDataFile.h"
#include "reader/structured/container/BookContainer.h"

#include <QFile>
#include <QFileInfo>

#include <string>

bool readStructuredBookListInfo(const QString& path, QString& title, QString& author, bool& hasUserData)
{
    const QByteArray name = QFile::encodeName(path);
    char idValue[64];
    char text[4][256];
    if (::bvfBookInfoByPath(name.constData(), idValue, text[0], text[1], text[2], text[3]) < 0)
        return false;
    title = QString::fromUtf8(text[0]);
    author = QString::fromUtf8(text[1]);
    std::string userData;
    hasUserData
        = userDataPath(name.constData(), userData) && QFileInfo::exists(QFile::decodeName(userData.c_str()));
    return true;
}
