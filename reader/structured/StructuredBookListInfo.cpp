// The container's information texts and the user-data file beside the book.
#include "reader/structured/StructuredBookListInfo.h"

#include "platform/LocalFiles.h"
#include "reader/engine/records/UserDataFile.h"
#include "reader/structured/container/BookContainer.h"

#include <string>

bool readStructuredBookListInfo(const QString& path, QString& title, QString& author, bool& hasUserData)
{
    // By the name's bytes: QFile::encodeName would turn a name that is not UTF-8 (Shift_JIS from a
    // card) into another one, and the book would show no title.
    const QByteArray name = platform::encodeFileName(path);
    char idValue[64];
    char text[4][256];
    if (::bvfBookInfoByPath(name.constData(), idValue, text[0], text[1], text[2], text[3]) < 0)
        return false;
    title = QString::fromUtf8(text[0]);
    author = QString::fromUtf8(text[1]);
    std::string userData;
    const platform::FileKind userDataKind = userDataPath(name.constData(), userData)
        ? platform::fileStatus(userData.c_str()).kind
        : platform::FileKind::Missing;
    hasUserData
        = userDataKind != platform::FileKind::Missing && userDataKind != platform::FileKind::Inaccessible;
    return true;
}
