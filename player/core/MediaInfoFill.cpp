// Tune and codec records from the decoders, folders by their names.
#include "player/core/MediaInfoFill.h"

#include "platform/LocalFiles.h"
#include "player/core/PluginManager.h"
#include "plugins/api/MediaInfo.h"

namespace {

// A file name as a title: decoded for showing, so that a name that is not UTF-8 (Shift_JIS from a
// card) reads as its characters, never as the byte escapes of platform::decodeFileName.
QString titleOfFileName(const MediaInfo& info)
{
    return platform::displayFileName(info.fileInfo.fileName());
}

} // namespace

bool fillMediaInfoWith(PluginManager* plugins, MediaInfo& info, bool makeCurrent)
{
    if (info.isFolder) {
        info.title = titleOfFileName(info);
        info.artist = QLatin1String(kFolderMarkerText);
        info.album = QLatin1String(kFolderMarkerText);
        info.playTime = -1;
        info.track = -1;
        return true;
    }
    if (plugins)
        plugins->getMediaInformation(info, makeCurrent);
    if (info.title.isEmpty())
        info.title = titleOfFileName(info);
    return true;
}

bool fillCodecInfoWith(PluginManager* plugins, MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    codec = CodecInfo();
    if (info.isFolder)
        return fillMediaInfoWith(plugins, info, false);
    if (!plugins || !plugins->getCodecInformation(info, codec, makeCurrent))
        info.title = titleOfFileName(info);
    return true;
}
