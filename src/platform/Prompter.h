#pragma once
// The stand-in for message boxes and file dialogs. The core asks its questions through the current
// prompter and never blocks on a person itself: the UI installs one that shows dialogs; tests,
// batch runs and automation use the headless one, which answers from a script or with the default
// button and records every text.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Answers of a message box, numbered as message boxes return them (a data device
// keeps the last answer as a number: 1 OK, 6 Yes, 7 No).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One open or save file question. The dialog starts in InitialFolder with FileName preset; on a
// confirmed answer FileName holds the chosen path and FilterIndex the chosen filter (counted from 1).
struct TFileQuestion
{
    std::string Title;
    std::string InitialFolder;
    std::string FileName;
    std::string Filter; // "Description|*.ext;*.ext2|Description|*.*"
    std::string DefaultExtension; // without the point
    int FilterIndex = 1;
    bool MustExist = false; // open: the file must exist
    bool OverwritePrompt = false; // save: ask before replacing an existing file
};

class Prompter
{
public:
    enum class Buttons
    {
        OK,
        OKCancel,
        YesNo,
        YesNoCancel,
        RetryCancel,
        AbortRetryIgnore
    };
    enum class Icon
    {
        None,
        Information,
        Question,
        Warning,
        Error
    };

    virtual ~Prompter() = default;

    // Shows the text and returns the answer (IDOK, IDYES, ...).
    virtual int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) = 0;
    // Ask for a file to open or a name to save under; false when cancelled (the question is then
    // left as it was).
    virtual bool OpenFileName(TFileQuestion& question) = 0;
    virtual bool SaveFileName(TFileQuestion& question) = 0;
};

// The answer of the first (default) button of a button set.
int DefaultAnswer(Prompter::Buttons buttons);

// Answers from a script and records what was asked. Without a scripted answer a message box takes
// its default button and a file question is cancelled.
class HeadlessPrompter : public Prompter
{
public:
    struct TRecord
    {
        std::string Text;
        std::string Caption;
        Buttons ButtonSet = Buttons::OK;
        Icon Kind = Icon::None;
        int Answer = IDOK;
    };
    // Receives every message box text as it is asked (later the simulation log).
    using LogSink = std::function<void(const std::string& caption, const std::string& text)>;

    int MessageBox(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override;
    bool OpenFileName(TFileQuestion& question) override;
    bool SaveFileName(TFileQuestion& question) override;

    // The next answers, in order.
    void ScriptAnswer(int answer) { Answers.push_back(answer); }
    // The next file names (nothing: cancelled), shared by open and save questions, in order.
    void ScriptFileName(std::optional<std::string> fileName) { FileNames.push_back(std::move(fileName)); }
    void SetLogSink(LogSink sink) { Sink = std::move(sink); }

    const std::vector<TRecord>& Messages() const { return Records; }
    const std::vector<TFileQuestion>& FileQuestions() const { return Questions; }
    void Clear();

private:
    bool AnswerFileQuestion(TFileQuestion& question);

    std::deque<int> Answers;
    std::deque<std::optional<std::string>> FileNames;
    std::vector<TRecord> Records;
    std::vector<TFileQuestion> Questions;
    LogSink Sink;
};

// The prompter in use: the one set last, else a headless prompter of the program's own.
Prompter& CurrentPrompter();
// Installs a prompter (not owned; it must outlive its use); nullptr goes back to the program's own.
void SetCurrentPrompter(Prompter* prompter);

// Installs a prompter for the life of the scope and puts the previous one back afterwards.
class PrompterScope
{
public:
    explicit PrompterScope(Prompter& prompter);
    ~PrompterScope();
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    Prompter* Previous;
};
