// The host side of the plug-in boundary. At start-up it loads every "lib*.so" of the music
// plug-in folder (platform::pluginsDir()), keeps each decoder and skin the libraries hand out,
// indexes the decoders by the lower-case extensions they report, and names one current decoder
// and one current skin. Plug-ins stay loaded until the program ends. It also owns the
// FileReaderCallback table through which a decoder reads from the read-ahead reader it is given.
// Qt thread only (the playback engine serialises decoder calls with its own mutex); the table's
// entries also run on the audio thread.
#pragma once

#include "plugins/api/FileReaderCallback.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>

class FileReader;
class QLibrary;
class MusicPluginInterface;
class MusicSkinPluginInterface;
class TuneDeckDecoder;
class TuneDeckSkin;
struct MediaInfo;
struct CodecInfo;

class PluginManager {
public:
    // Loads the plug-ins of platform::pluginsDir().
    PluginManager();
    // Loads the plug-ins of `folder` (tests).
    explicit PluginManager(const QString& folder);
    ~PluginManager();
    PluginManager(const PluginManager&) = delete;
    PluginManager& operator=(const PluginManager&) = delete;

    // Drops what was loaded and loads the folder again. Returns true.
    bool loadPlugins();

    bool isSupportedExtension(const QString& extension) const;
    bool getMediaInformation(MediaInfo& info, bool makeCurrent);
    bool getCodecInformation(MediaInfo& info, CodecInfo& codec, bool makeCurrent);
    // The decoder of the tune's extension becomes current (null when none); whether one was found.
    bool selectDecoder(const MediaInfo& info);
    // The decoder of an extension (any case), null when none.
    TuneDeckDecoder* decoderForExtension(const QString& extension) const;

    TuneDeckDecoder* currentDecoder() const { return currentDecoder_; }
    TuneDeckSkin* currentSkin() const { return currentSkin_; }
    const FileReaderCallback* fileReaderCallback() const { return &callbacks_; }

    // The read-ahead reader the callback table serves; not owned, null for none (the entries then
    // answer false, 0 or at-end). The owner sets it before a decoder opens a tune through the
    // table and clears it (or deletes the manager) before the reader goes.
    void setFileReader(FileReader* reader);
    FileReader* fileReader() const { return reader_.load(); }

    // The mutex that serialises decoder calls with the audio thread (the playback engine's).
    // While one is set, the information calls above hold it around the decoder call; so they
    // must not be made with it held. Not owned; the engine clears it before it goes.
    void setDecoderMutex(std::mutex* mutex) { decoderMutex_ = mutex; }

    QString folder() const { return folder_; }
    // Paths of the loaded decoder and skin libraries, in load order.
    QStringList decoderLibraries() const;
    QStringList skinLibraries() const;
    // The extensions registered, sorted.
    QStringList supportedExtensions() const;

    // The lower-cased last suffix of a tune's file name, as lookups use it.
    static QString extensionOf(const MediaInfo& info);

private:
    struct DecoderEntry {
        QLibrary* library;
        MusicPluginInterface* plugin;
        TuneDeckDecoder* decoder;
    };
    struct SkinEntry {
        QLibrary* library;
        MusicSkinPluginInterface* plugin;
        TuneDeckSkin* skin;
    };

    void unloadAll();
    // The decoder for the tune's extension, made current when asked (and found).
    TuneDeckDecoder* decoderFor(const MediaInfo& info, bool makeCurrent);
    // Holds the decoder lock when one is set (an empty lock otherwise).
    std::unique_lock<std::mutex> lockDecoders() const;

    QString folder_;
    QList<DecoderEntry> decoders_;
    QHash<QString, TuneDeckDecoder*> byExtension_; // case-sensitive; a later insert shadows
    TuneDeckDecoder* currentDecoder_ = nullptr;
    QList<SkinEntry> skins_;
    TuneDeckSkin* currentSkin_ = nullptr;
    FileReaderCallback callbacks_;
    std::atomic<FileReader*> reader_ { nullptr }; // read by the table's entries on the audio thread
    std::mutex* decoderMutex_ = nullptr;
};

// The five entries of the callback table. The table's layout is the plug-in contract and gives
// them no context argument, so they reach the reader through the callback context: the manager
// that was given a reader last, until it drops it or goes (false, 0 or nothing when none serves).
bool fileReaderStart(QFile* file);
void fileReaderStop();
int fileReaderRead(char* buffer, unsigned int length);
bool fileReaderAtEnd();
bool fileReaderSeek(long position);
