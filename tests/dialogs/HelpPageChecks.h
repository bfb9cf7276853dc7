#pragma once
// What a window shows by name, held against the help page its Help opens: each page (tab), group, check
// box and button of the window must be named on the page as it reads on screen, so that a renamed
// control, or a new page or group nobody described, is found.
#include "app/THelpForm.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QGroupBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>

#include <set>
#include <string>
#include <vector>

namespace vortisan::test {

// A caption as the help names it: without the mnemonic marks, the closing colon or dots, and with the
// blanks of the screen's layout run together.
inline std::string HelpCaption(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    text = text.simplified();
    while (text.endsWith(QLatin1Char(':')) || text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text.trimmed().toStdString();
}

// The captions of what the window shows of its pages, groups, check boxes and buttons, each page of
// every page control turned to in turn (so that a part the window never shows is not asked for); the
// buttons every dialog has (Help, Cancel, OK, Close) and the short ones ("<<", "...") are left to the
// page's words. The window must be shown.
inline void AddShownCaptions(QWidget* window, std::set<std::string>& captions)
{
    auto add = [&captions](const QString& text) {
        const std::string caption = HelpCaption(text);
        if (caption.size() > 2)
            captions.insert(caption);
    };
    static const std::set<std::string> common{"Help", "Cancel", "OK", "Close"};
    for (const QGroupBox* group : window->findChildren<QGroupBox*>())
        if (group->isVisible())
            add(group->title());
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->parentWidget()->inherits("QTabBar") ||
            (qobject_cast<const QCheckBox*>(button) == nullptr && qobject_cast<const QPushButton*>(button) == nullptr &&
             qobject_cast<const QToolButton*>(button) == nullptr))
            continue;
        if (common.count(HelpCaption(button->text())) == 0)
            add(button->text());
    }
    for (QTabWidget* pages : window->findChildren<QTabWidget*>()) {
        if (!pages->isVisible())
            continue;
        const int shown = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            add(pages->tabText(i));
            if (i == shown || !pages->isTabVisible(i))
                continue;
            pages->setCurrentIndex(i);
            AddShownCaptions(pages->widget(i), captions);
        }
        pages->setCurrentIndex(shown);
    }
}

inline std::set<std::string> WindowCaptions(QWidget* window)
{
    std::set<std::string> captions;
    AddShownCaptions(window, captions);
    return captions;
}

// Whether the text names the caption as words of their own: a caption found only inside longer words
// ("Head" in "Heading") names nothing.
inline bool NamesAsWholeWords(const QString& text, const QString& caption,
                              Qt::CaseSensitivity sensitivity = Qt::CaseSensitive)
{
    const QRegularExpression named(
        QStringLiteral("(?<!\\w)") + QRegularExpression::escape(caption) + QStringLiteral("(?!\\w)"),
        sensitivity == Qt::CaseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                           : QRegularExpression::NoPatternOption);
    return named.match(text).hasMatch();
}

// The captions the page does not name as words of their own (the page's text with its blanks run
// together).
inline std::vector<std::string> CaptionsNotOnPage(const std::set<std::string>& captions, const QString& page)
{
    const QString text = page.simplified();
    std::vector<std::string> missing;
    for (const std::string& caption : captions)
        if (!NamesAsWholeWords(text, QString::fromStdString(caption)))
            missing.push_back(caption);
    return missing;
}

// The arrow buttons ("<", ">>", ...) the page of the topic names in bold, as the program brings it.
inline std::set<std::string> ArrowButtonsNamed(const std::string& topic)
{
    QFile file(THelpForm::BuiltInFile(THelpForm::KeywordPage(topic)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString page = QString::fromUtf8(file.readAll());
    std::set<std::string> named;
    static const QRegularExpression bold(QStringLiteral("<b>([^<]*)</b>"));
    for (const QRegularExpressionMatch& match : bold.globalMatch(page)) {
        QString text = match.captured(1);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        static const QRegularExpression arrows(QStringLiteral("^[<>]+$"));
        if (arrows.match(text).hasMatch())
            named.insert(text.toStdString());
    }
    return named;
}

// The texts of the window's buttons, on every page whether shown or not.
inline std::set<std::string> ButtonTexts(const QWidget* window)
{
    std::set<std::string> texts;
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>())
        if (!button->isHidden())
            texts.insert(button->text().toStdString());
    return texts;
}

// The text of the page the help window shows now.
inline QString ShownHelpPage()
{
    THelpForm* help = THelpForm::Instance();
    return help != nullptr ? help->Browser()->toPlainText() : QString();
}

} // namespace vortisan::test
