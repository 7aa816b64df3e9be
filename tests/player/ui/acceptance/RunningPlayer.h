// The player started in the test's own process as main() starts it (library services, global
// state, the main window, the message boxes answered by a stand-in, the raise and the delayed
// start) and stopped as the window manager's close and main()'s teardown stop it.
#pragma once

#include "player/ui/browser/MediaListItem.h"
#include "player/ui/browser/MediaListView.h"
#include "player/ui/browser/MediaSelector.h"
#include "player/ui/window/QPEAppCustom.h"
#include "player/ui/window/TuneDeck.h"

#include "player/core/DlgError.h"
#include "player/core/GlobalObj.h"
#include "player/core/LibraryServices.h"
#include "player/library/MusicLibraryServices.h"

#include "tests/support/player/AnsweringPresenter.h"
#include "tests/support/player/SampleMusic.h"
#include "tests/support/player/TestApplication.h"
#include "tests/support/xserver/ExposeWait.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

class RunningPlayer {
protected:
    // The application made, the sample music copied into `home` (`music` is its folder there)
    // and the sound going into `sound` in `home`, on a screen of `size`. Skips the test when the
    // music cannot be made.
    void prepareHomeWithSampleMusic(const QString& home, const QByteArray& size)
    {
        playertest::testApplication<QPEAppCustom>();
        if (sampleMusic().isEmpty())
            GTEST_SKIP() << "sox or lame is missing";
        music = copySampleMusicInto(home);
        ASSERT_FALSE(music.isEmpty());
        sound = home + QStringLiteral("/sound.wav");
        useSoundAndScreen(sound, size);
    }
    // The sound goes into the WAV file `sound`; the screen is `size` ("WxH").
    static void useSoundAndScreen(const QString& sound, const QByteArray& size)
    {
        qputenv("PLATFORM_AUDIO", ("wav:" + sound).toUtf8());
        qputenv("PLATFORM_SCREEN_SIZE", size);
    }

    // What main() does, up to the event loop: the window shown, raised, its delayed start done.
    // Questions are answered Yes when `answerQuestionsYes` is set, No otherwise.
    void start()
    {
        global = std::make_unique<GlobalObj>();
        services = std::make_unique<MusicLibraryServices>(*global);
        setLibraryServices(services.get());
        global->initialize();
        window = std::make_unique<TuneDeck>(*global);
        global->mainWindow = window.get();
        presenter = std::make_unique<AnsweringPresenter>(answerQuestionsYes);
        DlgError::setPresenter(presenter.get(), global.get());
        auto* app = qobject_cast<QPEAppCustom*>(QCoreApplication::instance());
        QObject::connect(app, &QPEAppCustom::appRaised, window.get(), &TuneDeck::slotAppRaised);
        app->showMainDocumentWidget(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), kXServerExposeTimeoutMs));
        QTRY_VERIFY_WITH_TIMEOUT(global->isRaised, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!global->isDelayedLoadPending, 20000);
    }
    // The window manager's close in the list view, then the teardown of main(). With
    // `fromAnyView` the first close leaves another view for the list.
    void stop(bool fromAnyView = false)
    {
        if (window) {
            if (fromAnyView && global->currentView)
                window->close(); // back to the list
            EXPECT_TRUE(window->close())
                << "the close in the list view ends the program (view " << global->currentView << ")";
            window.reset();
        }
        DlgError::setPresenter(nullptr);
        presenter.reset();
        setLibraryServices(nullptr);
        services.reset();
        global.reset();
    }

    QString music;
    QString sound;
    MediaSelector* browser() const { return window->mediaSelector(); }
    MediaListView* list() const { return browser()->list(); }
    // A click on the row, as the user's pen gives it: opens a folder, plays a tune.
    void click(MediaListItem* item)
    {
        ASSERT_NE(item, nullptr);
        list()->scrollToItem(item);
        const QRect rect = list()->visualItemRect(item);
        ASSERT_FALSE(rect.isEmpty());
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QCoreApplication::processEvents();
    }
    // The cursor keys move the list's cursor onto the row (a click would play it).
    void moveCursorTo(MediaListItem* target)
    {
        ASSERT_NE(target, nullptr);
        list()->setFocus();
        const int key
            = list()->indexOfTopLevelItem(target) > list()->indexOfTopLevelItem(list()->currentItem())
            ? Qt::Key_Down
            : Qt::Key_Up;
        for (int i = 0; i < list()->topLevelItemCount() && list()->currentItem() != target; ++i)
            QTest::keyClick(list(), Qt::Key(key));
        ASSERT_EQ(list()->currentItem(), target);
    }

    bool answerQuestionsYes = true;
    std::unique_ptr<MusicLibraryServices> services;
    std::unique_ptr<GlobalObj> global;
    std::unique_ptr<TuneDeck> window;
    std::unique_ptr<AnsweringPresenter> presenter;
};
