// The answers of an unattended run: each known question takes the answer the program takes when the
// option that suppresses it is set; every message goes to the simulation log.
#include "project/TBatchPrompter.h"

#include <gtest/gtest.h>

TEST(TBatchPrompterTest, QuestionsTakeTheAnswersOfTheirSuppressingOptions)
{
    using B = Prompter::Buttons;
    struct TCase
    {
        const char* Text;
        B Buttons;
        int Answer;
    };
    const TCase cases[] = {
        {"Save changes to project?", B::YesNoCancel, IDNO},
        {"Overwrite existing output file?", B::YesNo, IDYES},
        {"Overwrite existing output file /data/run 1/out.dat?", B::YesNo, IDYES}, // one that names its file
        {"The data file associated with Input 1 is missing.  Search for new location?", B::YesNo, IDNO},
        {"The directory associated with Logger 1 is missing. Specify new location?", B::YesNo, IDNO},
        {"Save touchdown catalogs generated this session?", B::YesNo, IDYES},
        {"Would you like to transfer the precalculated touchdown catalogs (~686 MB) from the CD to your hard drive?",
         B::YesNo, IDNO},
        {"Some question nobody planned?", B::YesNo, IDNO},
        {"Some question nobody planned?", B::YesNoCancel, IDCANCEL},
        {"Some question nobody planned?", B::OKCancel, IDCANCEL},
        {"Some question nobody planned?", B::AbortRetryIgnore, IDIGNORE},
        {"A notice.", B::OK, IDOK},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TBatchPrompter::AnswerFor(c.Text, c.Buttons), c.Answer) << c.Text;
}

// A message naming an object of a damaged file may hold control characters: the log's line and the message
// printed at the end show each as "?" (the log's line turns a line end into a blank, as it always did); the
// message keeps its lines.
TEST(TBatchPrompterTest, ControlCharactersOfAMessageAreShownAsQuestionMarks)
{
    TBatchPrompter prompter;
    std::vector<std::string> log;
    prompter.Sink = [&log](const std::string& line) { log.push_back(line); };
    prompter.MessageBox("Input \x1b[31mred\x7F\xC2\x85 lost\nsecond\tline", "Vortisan", Prompter::Buttons::OK,
                        Prompter::Icon::None);
    EXPECT_EQ(log, std::vector<std::string>{"Vortisan: Input ?[31mred?? lost second?line"});
    EXPECT_EQ(prompter.Messages, std::vector<std::string>{"Vortisan: Input ?[31mred?? lost\nsecond?line"});
}

TEST(TBatchPrompterTest, MessagesGoToTheLogAndFileDialogsAreCancelled)
{
    TBatchPrompter prompter;
    std::vector<std::string> log;
    prompter.Sink = [&log](const std::string& line) { log.push_back(line); };
    EXPECT_EQ(prompter.MessageBox("Overwrite existing output file?", "Vortisan - Query", Prompter::Buttons::YesNo,
                                  Prompter::Icon::Warning),
              IDYES);
    EXPECT_EQ(prompter.MessageBox("Two\nlines", "Vortisan", Prompter::Buttons::OK, Prompter::Icon::None), IDOK);
    TFileQuestion question;
    question.Title = "Output File Name";
    EXPECT_FALSE(prompter.SaveFileName(question));
    EXPECT_EQ(log,
              (std::vector<std::string>{"Vortisan - Query: Overwrite existing output file?", "  Answered: Yes",
                                        "Vortisan: Two lines", "Output File Name: no file chosen in a batch run."}));
}
