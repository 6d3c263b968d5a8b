/*
 * Checks two start-up decisions by plain calls, without starting a process or opening a window:
 * which action the command line asks for, and whether a new copy may start beside running ones.
 * The first is a table of argument lists, the second a short list of flag combinations.
 */
#include "app/start_switches.h"

#include <gtest/gtest.h>

#include "app/instance_channel.h"

namespace kelvaro {
namespace {

struct SwitchCase {
    QStringList arguments;
    StartAction action;
};

class StartSwitchesTest : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(StartSwitchesTest, DecidesWhatStartUpDoes) {
    EXPECT_EQ(ParseStartSwitches(GetParam().arguments), GetParam().action)
        << GetParam().arguments.join(' ').toStdString();
}

// Switches count in any letter case used here, after either sign. The last rows fix what several
// mean together: of /Register and /Unregister the later wins, even past an ordinary argument, but
// a later /Unregserver does not displace /Embedding.
INSTANTIATE_TEST_SUITE_P(
    Switches, StartSwitchesTest,
    ::testing::Values(SwitchCase{{}, StartAction::Run},
                      SwitchCase{{"damaged.zip"}, StartAction::Run},
                      SwitchCase{{"/Regserver"}, StartAction::Register},
                      SwitchCase{{"-REGISTER"}, StartAction::Register},
                      SwitchCase{{"/regserverperuser"}, StartAction::Register},
                      SwitchCase{{"-RegisterPerUser"}, StartAction::Register},
                      SwitchCase{{"/Unregserver"}, StartAction::Unregister},
                      SwitchCase{{"-unregister"}, StartAction::Unregister},
                      SwitchCase{{"/UnregisterPerUser"}, StartAction::Unregister},
                      SwitchCase{{"/UNREGSERVERPERUSER"}, StartAction::Unregister},
                      SwitchCase{{"/Embedding"}, StartAction::RunForAutomation},
                      SwitchCase{{"-automation"}, StartAction::RunForAutomation},
                      // Without its sign, or misspelt, a switch is an ordinary argument.
                      SwitchCase{{"Regserver"}, StartAction::Run},
                      SwitchCase{{"/Regserve"}, StartAction::Run},
                      SwitchCase{{"/"}, StartAction::Run},
                      SwitchCase{{"/Embedding", "/Unregserver"}, StartAction::RunForAutomation},
                      SwitchCase{{"/Register", "/Unregister"}, StartAction::Unregister},
                      SwitchCase{{"/Unregister", "x.zip", "/Register"}, StartAction::Register}));

TEST(InstanceVerdictTest, ARunningTitleEndsTheNewCopyWithTheMessageOnlyWhenNoCaptionIsUp) {
    EXPECT_EQ(DecideOnRunningCopies({false, false}), InstanceVerdict::Start);
    // A caption alone does not hold a new copy back; without a title it starts.
    EXPECT_EQ(DecideOnRunningCopies({false, true}), InstanceVerdict::Start);
    EXPECT_EQ(DecideOnRunningCopies({true, false}), InstanceVerdict::EndWithMessage);
    EXPECT_EQ(DecideOnRunningCopies({true, true}), InstanceVerdict::EndQuietly);
    // The third flag silences the message that the same first two flags gave above.
    EXPECT_EQ(DecideOnRunningCopies({true, false, true}), InstanceVerdict::EndQuietly);
}

}  // namespace
}  // namespace kelvaro
