#pragma once

#include "app/document/GroomDocument.h"
#include "app/panels/CardsPanel.h"

#include <QStringList>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>

class QComboBox;

namespace velloran::app {
class RoundButton;
class Segmented;
class ValueSlider;
} // namespace velloran::app

namespace velloran::app::cardstest {

// A graph of two unconnected Cards nodes, A (cardsPerClump 2: the mid preset) then B, beside
// a Scalp and an Output node.
std::string twoCardsGraph();

// A groom on a small square scalp with that graph; `file` may name a stored bake to adopt.
std::unique_ptr<GroomDocument> cardsDocument(GroomFile file = {});

// A groom whose stored bake lies in <folder>/hero_cards at 2048 px: an Atlas.json, a Color map,
// a Depth map whose header says 2048 and a 16 x 16 Preview.png, every file made here.
std::unique_ptr<GroomDocument> bakedCardsDocument(const QString& folder);

// The signals of a panel as texts, in order: "edited true", "edited false", "view", "bake",
// "add", "cancel".
class CardsSignalLog {
public:
    explicit CardsSignalLog(CardsPanel& panel);
    QStringList take();

private:
    QStringList events_;
};

// The two-node document in a panel that is shown.
class CardsPanelTest : public ::testing::Test {
protected:
    CardsPanelTest();

    template <typename Widget>
    Widget* find(const char* name) const {
        auto* widget = panel.findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    ValueSlider* slider(const char* param) const;
    QComboBox* combo(const char* name) const;
    Segmented* lod() const;
    RoundButton* button(const char* name) const;
    QString status() const;
    QString hint() const;
    // The parameter as the document reads it.
    nlohmann::json value(const std::string& node, const std::string& param) const;
    // The undo steps up to the undo position.
    std::size_t undoCount() const { return document->undoPosition(); }
    // Writes the value into the node's "params" as a groom file would hold it, unchecked.
    void store(const std::string& node, const std::string& param, const nlohmann::json& value);

    std::unique_ptr<GroomDocument> document = cardsDocument();
    CardsPanel panel;
    CardsSignalLog log{panel};
};

} // namespace velloran::app::cardstest
