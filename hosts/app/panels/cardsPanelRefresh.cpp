/*
 * Fills the cards panel from the document and from the numbers its owner reports. refresh() is the
 * full pass: it settles which cards node is shown, loads that node's parameters into the controls
 * and ends with refreshBake(), which shows the bake result. The syncing flag is up while code
 * rather than the user moves the controls. The hint label is shared by refresh(), setStats() and
 * showBuilding(), so the last caller's text stands.
 */
#include "app/panels/CardsPanel.h"

#include "app/document/CardBakeResult.h"
#include "app/document/GroomDocument.h"
#include "app/panels/matchingCardsPreset.h"
#include "app/panels/nearestAtlasItem.h"
#include "app/panels/wrappablePath.h"
#include "app/ui/FitScrollArea.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/countText.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QPixmap>

#include <algorithm>

namespace velloran::app {

void CardsPanel::setDocument(GroomDocument* newDocument) {
    document = newDocument;
    // The node name and preview path belong to the old document. Without the reset, a node or
    // picture path of the same name in the new one would pass for the current one.
    nodeName.clear();
    lastPreviewPath.clear();
    refresh();
}

void CardsPanel::refresh() {
    syncing = true;
    const std::vector<std::string> names =
        document ? document->cardsNodes() : std::vector<std::string>();
    // A node that was deleted or renamed falls back to the first one; with no nodes the name
    // becomes empty, which hides the settings below.
    const auto chosen = std::find(names.begin(), names.end(), nodeName);
    if (nodeName.empty() || chosen == names.end())
        nodeName = names.empty() ? std::string() : names.front();

    // Clearing and refilling moves the combo's current index, so nodeName is settled before this
    // and the index is set from it afterwards.
    nodeCombo->clear();
    for (const std::string& name : names)
        nodeCombo->addItem(QString::fromStdString(name), QString::fromStdString(name));
    if (!names.empty())
        nodeCombo->setCurrentIndex(
            static_cast<int>(std::find(names.begin(), names.end(), nodeName) - names.begin()));

    nodeCombo->setVisible(!names.empty());
    addNodeButton->setVisible(document && names.empty());
    settings->setVisible(!nodeName.empty());
    bakeButton->setEnabled(busy_ || !nodeName.empty());

    if (!nodeName.empty()) {
        // A parameter that is missing or no number leaves its slider where it was.
        for (SliderRow& row : rows)
            if (const nlohmann::json value = document->paramValue(nodeName, row.param);
                value.is_number())
                row.slider->setValue(value.get<double>());
        // The sizes are listed in item order, so the position nearestAtlasItem() finds is also the
        // combo's index.
        std::vector<int> sizes;
        for (int i = 0; i < atlasCombo->count(); ++i)
            sizes.push_back(atlasCombo->itemData(i).toInt());
        atlasCombo->setCurrentIndex(
            static_cast<int>(nearestAtlasItem(document->paramValue(nodeName, "atlasSize"), sizes)));
        lodChoice->setCurrent(static_cast<int>(matchingCardsPreset(
            [this](const std::string& param) { return document->paramValue(nodeName, param); })));
    }

    // With a cards node present the hint is left alone, which keeps the counts from setStats()
    // across a refresh.
    if (!document)
        hintLabel->setText(tr("No groom open"));
    else if (names.empty())
        hintLabel->setText(
            tr("Hair cards for game engines are made by a Cards node: add one to the graph."));
    refreshBake();
    syncing = false;
    fitContents();
}

void CardsPanel::fitContents() { scrollArea->fitPanel(*this); }

void CardsPanel::refreshBake() {
    const CardBakeResult* bake = document ? document->cardBake() : nullptr;
    if (bake && !bake->preview.empty()) {
        // The picture is loaded again only for a new path or while the preview is hidden.
        // isHidden() asks about the label itself, so a closed panel does not cause a reload, while
        // a picture that failed to load is tried again next time.
        if (bake->preview != lastPreviewPath || atlasPreview->isHidden()) {
            const QPixmap picture(QString::fromStdString(bake->preview));
            lastPreviewPath = bake->preview;
            if (picture.isNull()) {
                atlasPreview->hide();
            } else {
                // The longer side becomes 192: a 2048 by 1024 picture is shown at 192 by 96.
                atlasPreview->setPixmap(
                    picture.scaled(192, 192, Qt::KeepAspectRatio, Qt::SmoothTransformation));
                atlasPreview->show();
            }
        }
        // Where it went, in full: a bake beside the groom is easily lost.
        bakeFolder = QFileInfo(QString::fromStdString(bake->atlas)).absolutePath();
        openBakeFolderButton->setToolTip(tr("Open %1").arg(QDir::toNativeSeparators(bakeFolder)));
        openBakeFolderButton->show();
        setBakeStatus(tr("Baked %1 px: %2")
                          .arg(QString::number(bake->size),
                               wrappablePath(QDir::toNativeSeparators(bakeFolder))));
        return;
    }
    bakeFolder.clear();
    openBakeFolderButton->hide();
    atlasPreview->hide();
    lastPreviewPath.clear();
    if (document && !nodeName.empty())
        setBakeStatus(tr("Not baked yet: the cards draw flat until Bake maps"));
}

void CardsPanel::setShowCards(bool on) {
    syncing = true;
    viewChoice->setCurrent(on ? 1 : 0);
    syncing = false;
}

bool CardsPanel::showsCards() const { return viewChoice->current() == 1; }

bool CardsPanel::showsMaps() const { return mapsToggle->isChecked(); }

// All six values go into one arg() call, so a percent sign inside a value is not taken for a
// placeholder. A count of 1234 reads "1,234".
void CardsPanel::setStats(std::uint64_t cards, std::uint64_t triangles, std::uint64_t textures,
                          bool changedSinceBake) {
    // The digits are grouped the same way whatever the user's locale.
    const QLocale english(QLocale::English, QLocale::AnyScript, QLocale::AnyTerritory);
    QString text =
        tr("%1 %2 · %3 %4 · %5 %6")
            .arg(english.toString(qulonglong(cards)), countNoun(cards, tr("card"), tr("cards")),
                 english.toString(qulonglong(triangles)),
                 countNoun(triangles, tr("triangle"), tr("triangles")),
                 english.toString(qulonglong(textures)),
                 countNoun(textures, tr("texture"), tr("textures")));
    if (changedSinceBake)
        text += tr("  ·  the cards changed since the bake");
    hintLabel->setText(text);
    fitContents();
}

void CardsPanel::showBuilding() {
    hintLabel->setText(tr("Building the cards..."));
    fitContents();
}

void CardsPanel::setBakeStatus(const QString& text) {
    bakeStatusLabel->setText(text);
    fitContents();
}

// The size picked for baking comes from its own combo, not from the node's atlasSize parameter;
// with no current item it is 0.
int CardsPanel::atlasSize() const { return bakeSizeCombo->currentData().toInt(); }

} // namespace velloran::app
