// The console's questions with nobody to answer them: each takes its
// default and none waits; an answer's letter as the questions read it.
#include "host/console/terminal_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "host/console/program_halt.h"

namespace kolt3::console {
namespace {

TEST(TerminalPrompt, AnAnswerIsReadByItsFirstLetterInUpperCase) {
    struct Case {
        const char* answer;
        char letter;
    } const cases[] = {
        {"s", 'S'}, {"  no  ", 'N'}, {"Terminar", 'T'}, {"", '\0'}, {"   ", '\0'}, {"1", '1'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(answerLetter(c.answer), c.letter) << '"' << c.answer << '"';
}

TEST(TerminalPrompt, ATextOfThePolicyShowsInUtf8WithoutItsTrailingBlanks) {
    EXPECT_EQ(toTerminal("MU\xD1OZ   "), "MUÑOZ");
    EXPECT_EQ(toTerminal("  A B  "), "  A B");
}

// Without a terminal, or with --yes on one, nobody is asked.
TEST(TerminalPrompt, WithNobodyToAskEveryQuestionTakesItsDefault) {
    for (const ConsoleSettings& settings :
         {ConsoleSettings{}, ConsoleSettings{std::nullopt, true, false, {}, true}}) {
        StopSignals stops(false);
        TerminalPrompt prompt(settings, stops);
        EXPECT_EQ(prompt.ask("¿Nombre? "), "");
        EXPECT_EQ(prompt.askLetter("¿Seguir? "), '\0');
        for (const host::Answer defaultAnswer : {host::Answer::Ok, host::Answer::No}) {
            EXPECT_EQ(prompt.messageBox("texto", "titulo", host::Buttons::OkNo, defaultAnswer),
                      defaultAnswer);
            EXPECT_EQ(prompt.messageBox("texto", "titulo", host::Buttons::Ok, defaultAnswer),
                      defaultAnswer);
        }
        EXPECT_NO_THROW(prompt.stopPrompt("Error de SQL")) << "the run goes on";
    }
}

// A stop asked for ends the wait for an answer.
TEST(TerminalPrompt, AStopRequestEndsTheQuestion) {
    const ConsoleSettings settings;
    StopSignals stops(false);
    TerminalPrompt prompt(settings, stops);
    ASSERT_EQ(std::raise(SIGINT), 0);
    EXPECT_THROW(prompt.ask("¿Nombre? "), ProgramHalt);
    EXPECT_EQ(prompt.ask("¿Nombre? "), "");
}

}  // namespace
}  // namespace kolt3::console
