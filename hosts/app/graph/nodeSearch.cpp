#include "app/graph/nodeSearch.h"

#include "app/document/GroomDocument.h"
#include "app/graph/detail/jsonFields.h"
#include "graph/NodeTypeCatalog.h"

#include <QStringList>

#include <algorithm>
#include <limits>
#include <tuple>

namespace velloran::app {

using nlohmann::json;

namespace {

constexpr int32_t missingOrder = std::numeric_limits<int32_t>::max();

// The search text as every entry is graded against it.
struct SearchQuery {
    QString text;
    QString joined;
    QStringList words;

    explicit SearchQuery(const QString& search)
        : text(search.trimmed().toLower()), joined(QString(text).remove(QLatin1Char(' '))),
          words(text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {}
};

QString lowered(const json& entry, const char* key) {
    return QString::fromStdString(graphjson::textField(entry, key)).toLower();
}

int32_t gradeTexts(const SearchQuery& query, const NodeSearchTexts& entry) {
    if (query.text.isEmpty())
        return 5;
    const QString& t = entry.type;
    const QString& l = entry.label;
    if (t.startsWith(query.text) || l.startsWith(query.text))
        return 0;
    if (t.contains(query.text) || l.contains(query.text) || t.contains(query.joined))
        return 1;
    const auto foundIn = [&](const QString& where) {
        return std::all_of(query.words.begin(), query.words.end(), [&](const QString& word) {
            return where.contains(word) || t.contains(word);
        });
    };
    if (foundIn(entry.keywords))
        return 2;
    if (foundIn(entry.names))
        return 3;
    if (foundIn(entry.description))
        return 4;
    if (std::all_of(query.words.begin(), query.words.end(),
                    [&](const QString& word) { return entry.all.contains(word); }))
        return 5;
    return -1;
}

} // namespace

NodeSearchTexts NodeSearchTexts::of(const json& entry) {
    NodeSearchTexts texts;
    texts.hidden = graphjson::boolField(entry, "hidden");
    texts.order = graphjson::intField(entry, "order", missingOrder);
    texts.categoryOrder = graphjson::intField(entry, "categoryOrder", missingOrder);
    const std::string type = graphjson::textField(entry, "type");
    std::string label = graphjson::textField(entry, "label");
    if (label.empty())
        label = nodeTypeLabel(type);
    texts.type = QString::fromStdString(type).toLower();
    texts.label = QString::fromStdString(label).toLower();

    const QString space(QLatin1Char(' '));
    const QString categoryTitle = lowered(entry, "categoryTitle");
    texts.keywords = lowered(entry, "keywords") + space + categoryTitle;
    texts.description = categoryTitle + space + lowered(entry, "description");
    QString helps;
    if (const json* params = graphjson::arrayField(entry, "params"))
        for (const json& param : *params) {
            if (!param.is_object())
                continue;
            const QString name = QString::fromStdString(graphjson::textField(param, "name"));
            texts.names += name.toLower() + space + paramNameWords(name) + space;
            helps += lowered(param, "description") + space;
        }
    texts.all = texts.type + space + texts.keywords + space + texts.names + space +
                texts.description + space + helps;
    return texts;
}

const NodeSearchTexts& NodeSearchCache::textsOf(const std::string& id,
                                                const std::shared_ptr<const json>& entry) {
    Kept& kept = kept_[id];
    if (kept.entry != entry) {
        kept.texts = NodeSearchTexts::of(*entry);
        kept.entry = entry;
    }
    return kept.texts;
}

std::vector<std::string> matchingNodeTypes(const std::vector<std::string>& ids,
                                           const CatalogueLookup& entryOf, const QString& text,
                                           NodeSearchCache* cache) {
    const SearchQuery query(text);
    std::vector<NodeMatch> matches;
    NodeSearchTexts read;
    for (const std::string& id : ids) {
        const std::shared_ptr<const json> entry = entryOf(id);
        if (!entry)
            continue;
        if (!cache)
            read = NodeSearchTexts::of(*entry);
        const NodeSearchTexts& texts = cache ? cache->textsOf(id, entry) : read;
        if (texts.hidden)
            continue;
        const int32_t grade = gradeTexts(query, texts);
        if (grade < 0)
            continue;
        matches.push_back({id, texts.order, texts.categoryOrder, grade});
    }
    std::sort(matches.begin(), matches.end(), [](const NodeMatch& a, const NodeMatch& b) {
        return std::tie(a.grade, a.categoryOrder, a.order, a.id) <
               std::tie(b.grade, b.categoryOrder, b.order, b.id);
    });
    std::vector<std::string> found;
    found.reserve(matches.size());
    for (NodeMatch& match : matches)
        found.push_back(std::move(match.id));
    return found;
}

std::vector<std::string> matchingNodeTypes(const GroomDocument& document, const QString& text,
                                           NodeSearchCache* cache) {
    return matchingNodeTypes(
        document.catalog(), [&](const std::string& id) { return document.catalogEntry(id); }, text,
        cache);
}

int32_t nodeMatchGrade(const QString& text, const json& entry) {
    return gradeTexts(SearchQuery(text), NodeSearchTexts::of(entry));
}

QString paramNameWords(const QString& name) {
    QString words;
    words.reserve(name.size() + 4);
    QChar previous;
    for (const QChar c : name) {
        if (c == QLatin1Char('_'))
            words += QLatin1Char(' ');
        else {
            if (c.isUpper() && (previous.isLower() || previous.isDigit()))
                words += QLatin1Char(' ');
            words += c;
        }
        previous = c;
    }
    return words.toLower();
}

} // namespace velloran::app
