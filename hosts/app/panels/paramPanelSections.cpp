/*
 * Groups the finished rows into sections and decides which of them are visible. layOutSections
 * adds headers and rows to the layout, and a header's toggle goes through setSectionCollapsed into
 * a memory kept per node type and section name. applyVisibility then combines that memory with the
 * rows' show conditions, and runs again after edits and refreshes.
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/collapsedSections.h"
#include "app/panels/conditionHolds.h"
#include "app/panels/detail/jsonFields.h"
#include "app/panels/paramSection.h"
#include "app/panels/showChainPasses.h"
#include "app/ui/themeColors.h"

#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace velloran::app {

namespace {

QString sectionHeaderText(const std::string& name, bool open) {
    return (open ? QStringLiteral("▾  ") : QStringLiteral("▸  ")) +
           QString::fromStdString(name).toUpper();
}

} // namespace

// The unnamed section comes first and the advanced one last, with the named groups between them in
// the order given. A section without rows gets neither a header nor an entry in sections_.
void ParamPanel::layOutSections(const std::vector<std::string>& groups, bool namedGroups) {
    std::vector<std::string> order{std::string()};
    if (namedGroups)
        order.insert(order.end(), groups.begin(), groups.end());
    order.push_back(advancedSectionName);
    for (const std::string& name : order) {
        const bool used = std::any_of(rows_.begin(), rows_.end(),
                                      [&](const Row& row) { return row.section == name; });
        if (!used)
            continue;
        QPushButton* header = name.empty() ? nullptr : sectionHeader(name);
        if (header)
            rowsLayout_->addWidget(header);
        for (const Row& row : rows_)
            if (row.section == name)
                rowsLayout_->addWidget(row.widget);
        sections_.push_back({name, header});
    }
}

QPushButton* ParamPanel::sectionHeader(const std::string& name) {
    auto* header = new QPushButton(content_);
    header->setObjectName(QStringLiteral("paramSection_") + QString::fromStdString(name));
    header->setCheckable(true);
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(
        QStringLiteral("QPushButton { background: transparent; border: none; color: %1; "
                       "font-size: 11px; font-weight: 700; letter-spacing: 1px; text-align: left; "
                       "padding: 6px 0 0 0; } QPushButton:hover { color: %2; }")
            .arg(theme::textMuted().name(QColor::HexRgb), theme::text().name(QColor::HexRgb)));
    const bool open = !sectionCollapsed(name);
    // Checked before the signal is connected, so building a header doesn't write its default state
    // into the memory.
    header->setChecked(open);
    header->setText(sectionHeaderText(name, open));
    connect(header, &QPushButton::toggled, this,
            [this, name](bool checked) { setSectionCollapsed(name, !checked); });
    return header;
}

bool ParamPanel::sectionCollapsed(const std::string& name) const {
    if (name.empty())
        return false;
    const auto& memory = collapsedSections();
    if (const auto found = memory.find({nodeType_, name}); found != memory.end())
        return found->second;
    // Until the user toggles a section of this node type, the advanced one is closed and the
    // others are open.
    return name == advancedSectionName;
}

void ParamPanel::setSectionCollapsed(const std::string& name, bool collapsed) {
    if (name.empty() || nodeType_.empty())
        return;
    collapsedSections()[{nodeType_, name}] = collapsed;
    for (const Section& section : sections_)
        if (section.name == name && section.header) {
            // Without the blocker, setChecked could emit toggled and enter this method again.
            const QSignalBlocker blocker(section.header);
            section.header->setChecked(!collapsed);
            section.header->setText(sectionHeaderText(name, !collapsed));
        }
    applyVisibility();
}

void ParamPanel::applyVisibility() {
    if (!document_ || node_.empty())
        return;
    const auto valueOf = [this](const std::string& param) {
        return document_->paramValue(node_, param);
    };
    // A unit that changed needs a new number editor; the rebuild shows the rows afresh.
    for (const Row& row : rows_) {
        if (row.unitWhen.is_null())
            continue;
        const std::string param = detail::textField(row.unitWhen, "param");
        // Compares the condition now with its result when the editor was built. On a change the
        // remaining work is dropped, as the rebuild calls applyVisibility itself.
        if (conditionHolds(row.unitWhen, valueOf(param)) != row.unitWhenHeld) {
            scheduleRebuild();
            return;
        }
    }
    std::vector<ShowLink> links;
    links.reserve(rows_.size());
    for (const Row& row : rows_)
        links.push_back({row.name, row.showWhen});
    for (const Section& section : sections_) {
        const bool collapsed = sectionCollapsed(section.name);
        bool anyPasses = false;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].section != section.name)
                continue;
            const bool passes = showChainPasses(links, i, valueOf);
            anyPasses = anyPasses || passes;
            rows_[i].widget->setVisible(passes && !collapsed);
        }
        // The header ignores the collapsed state, or a closed section could not be opened again.
        // It hides when none of its rows pass their conditions.
        if (section.header)
            section.header->setVisible(anyPasses);
    }
    updateGeometry();
}

} // namespace velloran::app
