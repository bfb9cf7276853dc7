#pragma once
// The question at the program's end: do the touchdown catalogs generated in this run stay on disc?
// "&All" keeps them, "&Some..." lets the person pick in the catalog manager window, "&None" deletes them.
// Closing the window by its title bar keeps them all, as "&All" does.
#include <QDialog>

class QPushButton;

class TSaveCatalogForm : public QDialog
{
    Q_OBJECT

public:
    // The answers, as the catalog manager counts them.
    enum TChoice
    {
        All = 0,
        Some = 1,
        None = 2
    };

    explicit TSaveCatalogForm(QWidget* parent = nullptr);

    // The answer so far: All until a button is pressed.
    int Choice() const { return SaveChoice; }

    QPushButton* AB = nullptr;
    QPushButton* SB = nullptr;
    QPushButton* NB = nullptr;

private:
    void ButtonClick(int tag);

    int SaveChoice = All;
};

// Shows the question modally and answers with the choice; registered as the question "TSaveCatalogForm".
int AskSaveCatalogs();
