#include "project/TBatchPrompter.h"

#include "mapobjects/Strings.h"

#include <algorithm>
#include <string_view>

const std::vector<TBatchPrompter::TRule>& TBatchPrompter::Rules()
{
    static const std::vector<TRule> rules = {
        // The batch itself never asks this; the headless run starts without a changed project.
        {"Save changes to project", IDNO},
        // "Query on output file overwrite" off: existing output files are replaced (whatever file the
        // question names).
        {"Overwrite existing output file", IDYES},
        // Files and folders that are missing after loading: during a batch the load fails instead.
        {"Search for new location?", IDNO},
        {"Specify new location?", IDNO},
        // "Always" keeps the catalogs generated during the run.
        {"Save touchdown catalogs generated this session?", IDYES},
        // Only the user copies catalogs from a disc.
        {"Would you like to transfer the precalculated touchdown catalogs", IDNO},
        {"Resize map?", IDNO},
        {"Delete selected catalogs?", IDNO},
        {"Do you really wish to delete all new images files?", IDNO},
    };
    return rules;
}

int TBatchPrompter::AnswerFor(const std::string& text, Buttons buttons)
{
    if (buttons == Buttons::OK)
        return IDOK;
    for (const TRule& rule : Rules())
        if (text.find(rule.Text) != std::string::npos)
            return rule.Answer;
    switch (buttons) {
    case Buttons::OKCancel:
    case Buttons::YesNoCancel:
    case Buttons::RetryCancel: return IDCANCEL;
    case Buttons::YesNo: return IDNO;
    case Buttons::AbortRetryIgnore: return IDIGNORE;
    case Buttons::OK: break;
    }
    return IDOK;
}

std::string TBatchPrompter::AnswerName(int answer)
{
    switch (answer) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return std::to_string(answer);
    }
}

void TBatchPrompter::Log(const std::string& line)
{
    std::string flat = line;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    std::replace(flat.begin(), flat.end(), '\r', ' ');
    if (Sink)
        Sink(ControlsAsQuestionMarks(flat));
}

int TBatchPrompter::MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon)
{
    const int answer = AnswerFor(text, buttons);
    // The messages are printed at the end: their lines stay, any other control character (a name from a
    // damaged file may hold a carriage return or an escape sequence) is shown as '?'.
    std::string shown;
    for (std::size_t at = 0;;) {
        const std::size_t end = text.find('\n', at);
        shown += ControlsAsQuestionMarks(std::string_view(text).substr(at, end - at));
        if (end == std::string::npos)
            break;
        shown += '\n';
        at = end + 1;
    }
    Messages.push_back(ControlsAsQuestionMarks(caption) + ": " + shown);
    Log(caption + ": " + text);
    if (buttons != Buttons::OK)
        Log("  Answered: " + AnswerName(answer));
    return answer;
}

bool TBatchPrompter::OpenFileName(TFileQuestion& question)
{
    Log(question.Title + ": no file chosen " + Occasion + ".");
    return false;
}

bool TBatchPrompter::SaveFileName(TFileQuestion& question)
{
    Log(question.Title + ": no file chosen " + Occasion + ".");
    return false;
}
