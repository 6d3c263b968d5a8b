#include "tests/controls/support/scripted_seams.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(ScriptedSeamsTest, AnswersExpectedQuestionsInOrderThroughTheInstalledSeam) {
    test::ScriptedPrompts prompts;
    // The two questions are identical but for their answers, so getting No and then Yes shows that
    // they are used up in order.
    prompts.ExpectQuestion({"Do you want to exit?", " Kelvaro", MessageIcon::Question,
                            MessageButtons::YesNo, Answer::No});
    prompts.ExpectQuestion({"Do you want to exit?", " Kelvaro", MessageIcon::Question,
                            MessageButtons::YesNo, Answer::Yes});
    prompts.ExpectFolder(QStringLiteral("/tmp"));
    Prompts& current = CurrentPrompts();
    EXPECT_EQ(&current, &prompts);
    EXPECT_EQ(current.ask("Do you want to exit?", " Kelvaro", MessageIcon::Question,
                          MessageButtons::YesNo),
              Answer::No);
    EXPECT_EQ(current.ask("Do you want to exit?", " Kelvaro", MessageIcon::Question,
                          MessageButtons::YesNo),
              Answer::Yes);
    EXPECT_EQ(current.chooseFolder({nullptr, "Select the Destination Path", {}}),
              std::optional<QString>("/tmp"));
    // The folder choice is not counted here: three prompts were answered, two of them questions.
    EXPECT_EQ(prompts.Asked().size(), 2u);
}

TEST(ScriptedSeamsTest, UnexpectedOrMismatchedQuestionsFailTheTest) {
    // EXPECT_NONFATAL_FAILURE needs exactly one failure containing the given text, so a block that
    // failed twice would not pass.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            CurrentPrompts().ask("Surprise", "  Kelvaro", MessageIcon::Information,
                                 MessageButtons::Ok);
        },
        "unexpected question");
    // The mismatch has to return No although Yes was scripted; otherwise the inner EXPECT_EQ would
    // add a second failure. For the same reason the expectation must not be reported again as
    // never shown.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            prompts.ExpectQuestion({"Do you want to exit?", " Kelvaro", MessageIcon::Question,
                                    MessageButtons::YesNo, Answer::Yes});
            // The caption differs only in its leading spaces.
            EXPECT_EQ(CurrentPrompts().ask("Do you want to exit?", "  Kelvaro",
                                           MessageIcon::Question, MessageButtons::YesNo),
                      Answer::No);
        },
        "expected");
    // Nothing is asked here: the failure comes from the destructor at the closing brace, which is
    // why the object lives inside the block.
    EXPECT_NONFATAL_FAILURE(
        {
            test::ScriptedPrompts prompts;
            prompts.ExpectFilesToOpen({"/a.zip"});
        },
        "never shown");
}

TEST(ScriptedSeamsTest, ShellRecordsWhatWouldHaveOpened) {
    test::RecordingShell shell;
    EXPECT_TRUE(CurrentDesktopShell().open("/home/ada/Activity Log.txt"));
    EXPECT_TRUE(CurrentDesktopShell().isStillOpen("/home/ada/Activity Log.txt"));
    // Marking the target closed changes the answer of isStillOpen() but leaves it in the record of
    // opened targets.
    shell.SetStillOpen("/home/ada/Activity Log.txt", false);
    EXPECT_FALSE(CurrentDesktopShell().isStillOpen("/home/ada/Activity Log.txt"));
    EXPECT_EQ(shell.Opened(), QStringList{"/home/ada/Activity Log.txt"});
}

TEST(DesktopShellTest, TargetsBecomeAddresses) {
    EXPECT_EQ(TargetToUrlText("www.pelorin.com"), "https://www.pelorin.com");
    EXPECT_EQ(TargetToUrlText("mailto:sales@pelorin.com"), "mailto:sales@pelorin.com");
    EXPECT_EQ(TargetToUrlText("/home/ada/Activity Log.txt"), "file:///home/ada/Activity%20Log.txt");
}

}  // namespace
}  // namespace kelvaro
