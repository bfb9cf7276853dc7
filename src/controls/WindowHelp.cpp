/*
 * Keeps one process-wide table from window to topic function: registering fills it, the widget's
 * destruction erases its entry, and a lookup climbs the parent chain until a function gives a
 * topic that is not empty.
 */
#include "controls/WindowHelp.h"

#include <QObject>
#include <QWidget>

#include <map>
#include <utility>

namespace {

std::map<const QWidget*, std::function<std::string()>>& WindowHelpTopics()
{
    static std::map<const QWidget*, std::function<std::string()>> topics;
    return topics;
}

} // namespace

void SetWindowHelp(QWidget* window, std::function<std::string()> topic)
{
    if (window == nullptr)
        return;
    auto& topics = WindowHelpTopics();
    const bool known = topics.count(window) != 0;
    topics[window] = std::move(topic);
    // Connected at the first registration only, since one erase is enough. Without it a later
    // widget made at the same address would answer with this one's topic.
    if (!known)
        QObject::connect(window, &QObject::destroyed, [window] { WindowHelpTopics().erase(window); });
}

void SetWindowHelp(QWidget* window, std::string keyword)
{
    SetWindowHelp(window, [keyword = std::move(keyword)] { return keyword; });
}

std::string WindowHelpTopic(const QWidget* widget)
{
    const auto& topics = WindowHelpTopics();
    for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        const auto found = topics.find(w);
        if (found == topics.end())
            continue;
        std::string topic = found->second();
        if (!topic.empty())
            return topic;
    }
    return {};
}
