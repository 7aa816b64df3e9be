// Plug-in loading and decoder lookup. A library is loaded with QLibrary, its `ucm_instantiate`
// gives the plug-in object, which is asked for the decoder interface, else the skin interface.
#include "player/core/PluginManager.h"

#include "platform/PlatformPaths.h"
#include "player/core/FileReader.h"
#include "player/core/PlayerLog.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"

#include <QDir>
#include <QLibrary>

#include <atomic>
#include <climits>

namespace {

// The callback context: the manager whose reader the table's entries serve. Set and cleared by
// the managers on the Qt thread; read by the entries, which decoders call on the Qt thread and on
// the audio thread.
std::atomic<const PluginManager*> servingManager { nullptr };

} // namespace

PluginManager::PluginManager()
    : PluginManager(platform::pluginsDir())
{
}

PluginManager::PluginManager(const QString& folder)
    : folder_(folder)
{
    loadPlugins();
    callbacks_.start = fileReaderStart;
    callbacks_.stop = fileReaderStop;
    callbacks_.read = fileReaderRead;
    callbacks_.atEnd = fileReaderAtEnd;
    callbacks_.seek = fileReaderSeek;
}

// The libraries are never unloaded (deleting a QLibrary does not unload it): code of a plug-in
// may still be on a stack somewhere at exit. The plug-in objects are released, since the
// manager goes only after the engine and the windows that used them.
PluginManager::~PluginManager()
{
    setFileReader(nullptr);
    for (const DecoderEntry& entry : decoders_) {
        entry.plugin->release();
        delete entry.library;
    }
    for (const SkinEntry& entry : skins_) {
        entry.plugin->release();
        delete entry.library;
    }
}

void PluginManager::unloadAll()
{
    byExtension_.clear();
    for (const DecoderEntry& entry : decoders_) {
        entry.plugin->release();
        delete entry.library;
    }
    decoders_.clear();
    for (const SkinEntry& entry : skins_) {
        entry.plugin->release();
        delete entry.library;
    }
    skins_.clear();
    currentDecoder_ = nullptr;
    currentSkin_ = nullptr;
}

bool PluginManager::loadPlugins()
{
    unloadAll();
    const QDir dir(folder_);
    const QStringList names = dir.entryList(QStringList { QStringLiteral("lib*.so") },
        QDir::Files | QDir::Dirs | QDir::Drives | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names) {
        const QString path = folder_ + QLatin1Char('/') + name;
        auto* library = new QLibrary(path);
        QUnknownInterface* root = nullptr;
        if (auto instantiate = reinterpret_cast<UcmInstantiateFunction>(library->resolve(PluginEntrySymbol)))
            root = instantiate();
        QUnknownInterface* iface = nullptr;
        bool isLoaded = false;
        if (root && root->queryInterface(IID_MusicPlugin, &iface) == QueryInterfaceSupported && iface) {
            auto* plugin = static_cast<MusicPluginInterface*>(iface);
            if (TuneDeckDecoder* decoder = plugin->decoder()) {
                decoders_.append(DecoderEntry { library, plugin, decoder });
                const QStringList extensions
                    = decoder->getSupportedExt().split(QLatin1Char(';'), Qt::SkipEmptyParts);
                for (const QString& extension : extensions) {
                    byExtension_.insert(extension, decoder);
                    qCDebug(
                        lcPlayer, "loading decoder: %s for [%s]", qPrintable(path), qPrintable(extension));
                }
                isLoaded = true;
            } else {
                plugin->release();
            }
        } else if (root && root->queryInterface(IID_MusicSkinPlugin, &iface) == QueryInterfaceSupported
            && iface) {
            auto* plugin = static_cast<MusicSkinPluginInterface*>(iface);
            if (TuneDeckSkin* skin = plugin->skin()) {
                skins_.append(SkinEntry { library, plugin, skin });
                isLoaded = true;
            } else {
                plugin->release();
            }
        }
        // The object made by ucm_instantiate holds one reference of its own; the interface kept
        // holds another.
        if (root)
            root->release();
        if (!isLoaded) {
            qCWarning(lcPlayer, "Error: load plugin fail! (%s)", qPrintable(name));
            if (!root)
                library->unload(); // nothing of it is alive
            delete library;
        }
    }
    if (!decoders_.isEmpty())
        currentDecoder_ = decoders_.first().decoder;
    else
        qCWarning(lcPlayer, "No music decoder found");
    if (!skins_.isEmpty())
        currentSkin_ = skins_.first().skin;
    else
        qCDebug(lcPlayer, "No skin library found");
    return true;
}

QString PluginManager::extensionOf(const MediaInfo& info)
{
    return info.fileInfo.suffix().toLower();
}

TuneDeckDecoder* PluginManager::decoderForExtension(const QString& extension) const
{
    return byExtension_.value(extension.toLower(), nullptr);
}

bool PluginManager::isSupportedExtension(const QString& extension) const
{
    return decoderForExtension(extension) != nullptr;
}

TuneDeckDecoder* PluginManager::decoderFor(const MediaInfo& info, bool makeCurrent)
{
    TuneDeckDecoder* decoder = decoderForExtension(extensionOf(info));
    if (decoder && makeCurrent)
        currentDecoder_ = decoder;
    return decoder;
}

std::unique_lock<std::mutex> PluginManager::lockDecoders() const
{
    return decoderMutex_ ? std::unique_lock<std::mutex>(*decoderMutex_) : std::unique_lock<std::mutex>();
}

bool PluginManager::getMediaInformation(MediaInfo& info, bool makeCurrent)
{
    TuneDeckDecoder* decoder = decoderFor(info, makeCurrent);
    if (!decoder)
        return false;
    const std::unique_lock<std::mutex> lock = lockDecoders();
    return decoder->getMediaInformation(info);
}

bool PluginManager::getCodecInformation(MediaInfo& info, CodecInfo& codec, bool makeCurrent)
{
    TuneDeckDecoder* decoder = decoderFor(info, makeCurrent);
    if (!decoder)
        return false;
    const std::unique_lock<std::mutex> lock = lockDecoders();
    return decoder->getCodecInformation(info, codec);
}

bool PluginManager::selectDecoder(const MediaInfo& info)
{
    currentDecoder_ = decoderForExtension(extensionOf(info));
    return currentDecoder_ != nullptr;
}

QStringList PluginManager::decoderLibraries() const
{
    QStringList paths;
    for (const DecoderEntry& entry : decoders_)
        paths << entry.library->fileName();
    return paths;
}

QStringList PluginManager::skinLibraries() const
{
    QStringList paths;
    for (const SkinEntry& entry : skins_)
        paths << entry.library->fileName();
    return paths;
}

QStringList PluginManager::supportedExtensions() const
{
    QStringList extensions = byExtension_.keys();
    extensions.sort();
    return extensions;
}

void PluginManager::setFileReader(FileReader* reader)
{
    reader_.store(reader);
    if (reader) {
        servingManager.store(this);
    } else {
        // Only the serving manager steps down: another one may serve by now.
        const PluginManager* self = this;
        servingManager.compare_exchange_strong(self, nullptr);
    }
}

static FileReader* reader()
{
    const PluginManager* manager = servingManager.load();
    return manager ? manager->fileReader() : nullptr;
}

bool fileReaderStart(QFile* file)
{
    FileReader* r = reader();
    return r && r->start(file);
}

void fileReaderStop()
{
    if (FileReader* r = reader())
        r->stop();
}

int fileReaderRead(char* buffer, unsigned int length)
{
    FileReader* r = reader();
    if (!r)
        return 0;
    return r->read(buffer, length > unsigned(INT_MAX) ? INT_MAX : int(length));
}

bool fileReaderAtEnd()
{
    FileReader* r = reader();
    return !r || r->atEnd();
}

bool fileReaderSeek(long position)
{
    FileReader* r = reader();
    return r && r->seek(position);
}
