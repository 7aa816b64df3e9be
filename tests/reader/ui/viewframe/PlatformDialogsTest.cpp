// The platform's message boxes answer without a person (hook or environment), and the busy
// dialog shows while it lives.
#include "platform/widgets/BusyDialog.h"
#include "platform/widgets/MessageBoxes.h"

#include "FrameFixture.h"

#include <cstdlib>

namespace frame_test {
namespace {

// Checks that the platform's dialogs can run with nobody at the screen. Questions get their answer
// first from an installed hook, then from an environment variable, and warnings must return in
// both setups. The hook and the variable are process-wide, so each test clears its own before it
// ends. The last test ties the busy dialog's visibility to a C++ scope.
TEST(MessageBoxes, HookAnswersAndSeesEveryBox)
{
    ensureApplication();
    std::vector<platform::MessageKind> kinds;
    std::vector<QString> texts;
    bool answer = false;
    // The lambda holds references to this test's locals, so the empty hook set further down must
    // replace it before they go out of scope. Changing answer between calls changes the reply
    // without installing a new hook.
    platform::setMessageAnswerHook([&](platform::MessageKind kind, const QString&, const QString& text) {
        kinds.push_back(kind);
        texts.push_back(text);
        return answer;
    });
    platform::showWarningMessage(nullptr, QString(), QStringLiteral("警告"));
    EXPECT_FALSE(platform::askYesNo(nullptr, QString(), QStringLiteral("｢本｣を削除しますか？")));
    answer = true;
    EXPECT_TRUE(platform::askYesNo(nullptr, QString(), QStringLiteral("もう一度")));
    platform::setMessageAnswerHook({});
    EXPECT_EQ(kinds,
        (std::vector<platform::MessageKind> { platform::MessageKind::Warning, platform::MessageKind::Question,
            platform::MessageKind::Question }));
    EXPECT_EQ(texts.at(1), QStringLiteral("｢本｣を削除しますか？"));
}

TEST(MessageBoxes, EnvironmentAnswersWithoutABox)
{
    ensureApplication();
    struct Case {
        const char* answer;
        bool expected;
    };
    // The second pass overwrites "yes" with "no", so the variable has to be read at each call and
    // not remembered from the first.
    for (const Case c : { Case { "yes", true }, Case { "no", false } }) {
        ::setenv("PLATFORM_MESSAGE_ANSWER", c.answer, 1);
        EXPECT_EQ(platform::askYesNo(nullptr, QString(), QStringLiteral("質問")), c.expected) << c.answer;
        platform::showWarningMessage(nullptr, QString(), QStringLiteral("警告")); // returns at once
    }
    ::unsetenv("PLATFORM_MESSAGE_ANSWER");
}

TEST(BusyDialog, ShownWhileItLives)
{
    ensureApplication();
    QWidget parent;
    parent.resize(200, 100);
    parent.show();
    {
        platform::BusyDialog busy(&parent, QStringLiteral("お待ちください..."));
        EXPECT_TRUE(busy.isShown());
    }
    EXPECT_TRUE(QApplication::topLevelWidgets().contains(&parent));
    // The parent stays visible and is skipped; a progress dialog still visible after the scope
    // closed would fail here.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_FALSE(widget != &parent && widget->isVisible() && widget->inherits("QProgressDialog"));
}

} // namespace
} // namespace frame_test
