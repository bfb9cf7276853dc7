#pragma once
// The prompter of an unattended batch run, and of a run an automation client drives. No one is there to
// answer: every message goes to the simulation log, and every question takes the answer the program takes when the option that would
// suppress the question is set (the table below); a question it does not know takes the answer that
// leaves things as they are. File dialogs are cancelled.
#include "platform/Prompter.h"

#include <functional>
#include <string>
#include <vector>

class TBatchPrompter : public Prompter
{
public:
    struct TRule
    {
        std::string Text; // a part of the question's text
        int Answer; // IDYES, IDNO, ...
    };
    // The known questions and their answers.
    static const std::vector<TRule>& Rules();
    // The answer to a question: by the rules, else the box's answer that changes nothing.
    static int AnswerFor(const std::string& text, Buttons buttons);
    static std::string AnswerName(int answer);

    int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;
    bool OpenFileName(TFileQuestion& question) override;
    bool SaveFileName(TFileQuestion& question) override;

    // Receives each line for the simulation log.
    std::function<void(const std::string&)> Sink;
    // When no one is there, as the log says of a file question nobody answered.
    std::string Occasion = "in a batch run";
    // Every message box, in order ("caption: text").
    std::vector<std::string> Messages;

private:
    void Log(const std::string& line);
};
