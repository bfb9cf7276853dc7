/*
 * Answers message boxes and file questions from two scripted queues and keeps the pointer that
 * selects the prompter callers get. Each question uses up the front entry of its queue, if there
 * is one, and is recorded whatever the answer.
 */
#include "platform/Prompter.h"

namespace {

Prompter* InstalledPrompter = nullptr;

} // namespace

int DefaultAnswer(Prompter::Buttons buttons)
{
    switch (buttons) {
    case Prompter::Buttons::OK:
    case Prompter::Buttons::OKCancel: return IDOK;
    case Prompter::Buttons::YesNo:
    case Prompter::Buttons::YesNoCancel: return IDYES;
    case Prompter::Buttons::RetryCancel: return IDRETRY;
    case Prompter::Buttons::AbortRetryIgnore: return IDABORT;
    }
    return IDOK;
}

int HeadlessPrompter::MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon)
{
    // A scripted answer replaces this one without being checked against the button set.
    int answer = DefaultAnswer(buttons);
    if (!Answers.empty()) {
        answer = Answers.front();
        Answers.pop_front();
    }
    // Recorded before the sink runs, so a sink that reads the records finds this message.
    Records.push_back({text, caption, buttons, icon, answer});
    if (Sink)
        Sink(caption, text);
    return answer;
}

bool HeadlessPrompter::AnswerFileQuestion(TFileQuestion& question)
{
    // Copied before FileName changes, so the record keeps the preset name.
    Questions.push_back(question);
    if (FileNames.empty())
        return false;
    std::optional<std::string> fileName = std::move(FileNames.front());
    FileNames.pop_front();
    // An empty entry is a scripted cancel, used up like a name.
    if (!fileName)
        return false;
    question.FileName = std::move(*fileName);
    return true;
}

bool HeadlessPrompter::OpenFileName(TFileQuestion& question)
{
    return AnswerFileQuestion(question);
}

bool HeadlessPrompter::SaveFileName(TFileQuestion& question)
{
    return AnswerFileQuestion(question);
}

void HeadlessPrompter::Clear()
{
    // The log sink stays installed.
    Answers.clear();
    FileNames.clear();
    Records.clear();
    Questions.clear();
}

Prompter& CurrentPrompter()
{
    static HeadlessPrompter own;
    return InstalledPrompter ? *InstalledPrompter : own;
}

void SetCurrentPrompter(Prompter* prompter)
{
    InstalledPrompter = prompter;
}

PrompterScope::PrompterScope(Prompter& prompter) : Previous(InstalledPrompter)
{
    InstalledPrompter = &prompter;
}

PrompterScope::~PrompterScope()
{
    // Nested scopes must end in reverse order, or an outer prompter is reinstated wrongly.
    InstalledPrompter = Previous;
}
