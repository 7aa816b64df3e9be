// A tiny plug-in for the plug-in manager tests, built several times with different settings:
// FIXTURE_DECA (decoder "decA" of "tst;;abc"), FIXTURE_DECB (decoder "decB" of "abc"),
// FIXTURE_SKIN, or FIXTURE_JUNK (a plug-in object that offers neither interface).
#include "plugins/api/CountedPlugin.h"
#include "plugins/api/MediaInfo.h"
#include "plugins/api/MusicPluginInterface.h"
#include "plugins/api/MusicSkinPluginInterface.h"
#include "plugins/api/PluginEntry.h"
#include "plugins/api/TuneDeckDecoder.h"
#include "plugins/api/TuneDeckSkin.h"

#if defined(FIXTURE_DECA)
#define FIXTURE_DECODER
// Builds one small plug-in per compilation, and the branch taken supplies the single
// ucm_instantiate() through which a host obtains the object. Both decoder builds share one class
// and differ only in the name and extensions defined here. That decoder gives fixed information
// but refuses to open a tune, so it serves for choosing a decoder, not for playing. The skin draws
// nothing and only records the effect mode it was given.
#define FIXTURE_NAME "decA"
// The doubled semicolon puts an empty entry in the list, and "abc" is also claimed by decB, so the
// two plug-ins compete for one extension.
#define FIXTURE_EXTENSIONS "tst;;abc"
#elif defined(FIXTURE_DECB)
#define FIXTURE_DECODER
#define FIXTURE_NAME "decB"
#define FIXTURE_EXTENSIONS "abc"
#endif

#if defined(FIXTURE_DECODER)

class FixtureDecoder : public TuneDeckDecoder {
public:
    const char* pluginName() override { return FIXTURE_NAME; }
    double pluginVersion() override { return 1.0; }
    QString getSupportedExt() override { return QStringLiteral(FIXTURE_EXTENSIONS); }
    bool getMediaInformation(MediaInfo& info) override
    {
        // The title is the decoder's own name, so a test can tell which of the two answered. The
        // file is not looked at.
        info.title = QStringLiteral(FIXTURE_NAME);
        info.playTime = 42;
        return true;
    }
    bool getCodecInformation(MediaInfo& info, CodecInfo& codec) override
    {
        getMediaInformation(info);
        codec.frequency = 8000;
        codec.format = QStringLiteral(FIXTURE_NAME);
        return true;
    }
    bool open(const QString&, const FileReaderCallback*) override { return false; }
    void close() override { }
    bool isOpen() override { return false; }
    long getCurTime() override { return 0; }
    void setCurTime(long) override { }
    bool readSamples(short*, long, long& got) override
    {
        // Cleared even though the call fails, so the caller does not see a stale count.
        got = 0;
        return false;
    }
};

class FixturePlugin final : public DecoderPlugin<FixturePlugin, FixtureDecoder> {
private:
    // The destructor is private, so a host cannot delete the plug-in directly; the befriended base
    // is what can reach it.
    friend class CountedPlugin<FixturePlugin, MusicPluginInterface>;
    ~FixturePlugin() = default;
};

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    return new FixturePlugin;
}

#elif defined(FIXTURE_SKIN)

class FixtureSkin : public TuneDeckSkin {
public:
    void setWindowRect(int, const QSize&, const QSize&) override { }
    void drawPlayMode(QPixmap*, int, int, int, QRegion&) override { }
    void drawBackground(QPixmap*, int) override { }
    void drawButton(QPixmap*, int, int, bool, QRegion&) override { }
    void drawMediaInfo(QPixmap*, int, MediaInfo&, CodecInfo&, int&, QRegion&, MusicInfo*, bool) override { }
    void drawNextFile(QPixmap*, int, QRegion&, QStringList, bool, bool, int) override { }
    void setNextTitle(QPixmap*, int, QRegion&, QStringList, int) override { }
    void drawEffectImage(QPixmap*, int, const QImage*, QRegion&, MediaInfo&) override { }
    void drawEffectImageFull(QPainter&, const QImage*, MediaInfo&) override { }
    void setEffectMode(bool effectOn, bool musicNameOn, bool nextTitleOn) override
    {
        // Packs the three switches into one number a test can compare: effect and next title on,
        // music name off, gives 4 + 1 = 5.
        effectMode = (effectOn ? 4 : 0) | (musicNameOn ? 2 : 0) | (nextTitleOn ? 1 : 0);
    }
    void drawMediaInfoTimer(QPixmap*, int, QRegion&) override { }
    void drawPlayTime(QPixmap*, int, int, int, QRegion&) override { }
    void drawVolume(QPixmap*, int, int, QRegion&) override { }
    void drawPlayIndex(QPixmap*, int, int, int, QRegion&) override { }
    int getButton(int, const QPoint&) override { return -1; }
    int getProgressPos(int, const QPoint&) override { return -1; }
    // -1 means setEffectMode() has not been called, as its results lie between 0 and 7.
    int effectMode = -1;
};

class FixtureSkinPlugin final : public CountedPlugin<FixtureSkinPlugin, MusicSkinPluginInterface> {
public:
    long queryInterface(const QUuid& id, QUnknownInterface** iface) override
    {
        return offerInterface(IID_MusicSkinPlugin, id, iface);
    }
    // The skin is a member of the plug-in: the pointer is valid only while the plug-in lives, and
    // the caller must not delete it.
    TuneDeckSkin* skin() override { return &skin_; }

private:
    friend class CountedPlugin<FixtureSkinPlugin, MusicSkinPluginInterface>;
    ~FixtureSkinPlugin() = default;
    FixtureSkin skin_;
};

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    return new FixtureSkinPlugin;
}

#else

// Offers neither interface: a plug-in object that answers no id, so that the host must drop it.
class JunkPlugin final : public CountedPlugin<JunkPlugin, QUnknownInterface> {
public:
    long queryInterface(const QUuid&, QUnknownInterface** iface) override
    {
        *iface = nullptr;
        // The out pointer is cleared as well as the id refused, so a host that looks only at the
        // pointer also finds no interface.
        return QueryInterfaceNotSupported;
    }

private:
    friend class CountedPlugin<JunkPlugin, QUnknownInterface>;
    ~JunkPlugin() = default;
};

LUMEN_PLUGIN_EXPORT QUnknownInterface* ucm_instantiate()
{
    return new JunkPlugin;
}

#endif
