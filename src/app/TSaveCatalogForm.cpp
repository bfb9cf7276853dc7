/*
 * Asks the three-way question and hands back the answer as a number. Each button passes its tag to
 * ButtonClick, which stores it and closes the dialog; AskSaveCatalogs then reads the stored
 * choice.
 */
#include "app/TSaveCatalogForm.h"

#include "platform/ShellView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSaveCatalogForm::TSaveCatalogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SaveCatalogForm"));
    setWindowTitle(QStringLiteral("Save Touchdown Catalogs"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("Save touchdown catalogs generated this session?"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    // The tag is captured by value because the click comes after the constructor has returned.
    const auto button = [&](const char* name, const char* caption, int tag) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        // Otherwise a focused button would take Enter for itself; now Enter stays with "&All".
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, tag] { ButtonClick(tag); });
        row->addWidget(b);
        return b;
    };
    AB = button("AB", "&All", All);
    SB = button("SB", "&Some...", Some);
    NB = button("NB", "&None", None);
    AB->setDefault(true);
    layout->addLayout(row);
    setMinimumSize(261, 104);
    adjustSize();
    CurrentShellView().Beep(SystemSound::Information);
}

// Some and None both end as Rejected, so the dialog result cannot tell them apart and the stored
// tag counts. Escape does not come through here and leaves the choice at All.
void TSaveCatalogForm::ButtonClick(int tag)
{
    SaveChoice = tag;
    done(tag == All ? QDialog::Accepted : QDialog::Rejected);
}

int AskSaveCatalogs()
{
    TSaveCatalogForm form(QApplication::activeWindow());
    form.exec();
    return form.Choice();
}
