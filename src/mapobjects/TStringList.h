#pragma once
// A list of text lines, each with a small integer tag or the object it belongs to. Reports, summaries
// and message lines are built in it; the status window and the information panel colour the lines by
// their tags and find the object of a message line by its object.
#include <string>
#include <vector>

class TMapObject;

// Tags of report lines.
constexpr int PlainLineTag = 0;
constexpr int StateLineTag = 1;
constexpr int HeadingLineTag = 2;
constexpr int NotEnabledLineTag = 3;

struct TTextLine
{
    std::string Text;
    int Tag = PlainLineTag;
    const TMapObject* Object = nullptr; // set on message lines instead of a tag
};

class TStringList
{
public:
    void Add(std::string text, int tag = PlainLineTag) { Lines.push_back(TTextLine{std::move(text), tag, nullptr}); }
    void AddObject(std::string text, const TMapObject* object)
    {
        Lines.push_back(TTextLine{std::move(text), PlainLineTag, object});
    }
    std::size_t Count() const { return Lines.size(); }
    bool Empty() const { return Lines.empty(); }
    const TTextLine& operator[](std::size_t i) const { return Lines[i]; }
    const std::string& Text(std::size_t i) const { return Lines[i].Text; }
    void Clear() { Lines.clear(); }
    auto begin() const { return Lines.begin(); }
    auto end() const { return Lines.end(); }

private:
    std::vector<TTextLine> Lines;
};
