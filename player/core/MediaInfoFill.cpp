// Tune and codec records from the decoders, folders by their names.
#include "player/core/MediaInfoFill.h"

#include "player/core/PluginManager.h"
#include "plugins/api/MediaInfo.h"

bool fillMediaInfoWith(PluginManager* plugins, MediaInfo& info, bool makeCurrent)
{
    if (info.isFolder) {
        info.title = info.fileInfo.fileName();
        info.artist = QLatin1String(kFolderMarkerText);
        info.album = QLatin1String(kFolderMarkerText);
        info.playTime = -1;
        info.track = -1;
        return true;
    }
    if (plugins)
        plugins->getMediaInformation(info, makeCurrent);
    if (info.title.isEmpty())
        info.title = info.fileInfo.fileName();
    return true;
}

bool fillCodecInfoWith(PluginManager* plugins, MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    codec = CodecInfo();
    if (info.isFolder)
        return fillMediaInfoWith(plugins, info, false);
    if (!plugins || !plugins->getCodecInformation(info, codec, makeCurrent))
        info.title = info.fileInfo.fileName();
    return true;
}
