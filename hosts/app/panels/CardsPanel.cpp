/*
 * Builds the Cards panel's controls, turns user edits into commands on the document and shows the
 * state of a bake. The constructor lays out the controls, connects them and ends with a refresh,
 * so the slots can rely on each control existing. A slider drag runs press, change, release: the
 * press keeps the old value, each change writes to the document at once, and the release records
 * the whole drag. The other settings go to the document in a single call. Handlers of signals that
 * the panel's own writes can raise return early while `syncing` is set. Refusals, progress and
 * bake results share one status label.
 */
#include "app/panels/CardsPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/ProgressBar.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/progressFraction.h"
#include "app/ui/FitScrollArea.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/panelTitleRow.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "cards/cardsPresets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

namespace velloran::app {
namespace {

// Edge lengths in pixels; each number is also stored as its entry's item data, which is what
// `atlasChosen` reads back, so the entry's wording can change freely.
constexpr int atlasItemSizes[] = {512, 1024, 2048, 4096, 8192};
// Sizes offered for a single bake. The entry for the node's own size is not in this list: the
// constructor adds it first, with 0 as its data.
constexpr int bakeItemSizes[] = {256, 512, 1024, 2048, 4096};

QLabel* captionLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::uiFont(12, 700));
    label->setStyleSheet(detail::colorStyle(theme::textMuted()));
    return label;
}

RoundButton* cardsPanelButton(const QString& text, int diameter, double radius, int padding,
                              int fontSize, QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setText(text);
    button->setDiameter(diameter);
    button->setRadius(radius);
    button->setPadding(padding);
    button->setFontSize(fontSize);
    return button;
}

// A whole-number row sends the rounded value; one no 64-bit integer holds goes as it is, for
// the document to refuse.
nlohmann::json sliderParamValue(double value, bool integer) {
    // The upper test is strict because 2^63 itself does not fit a signed 64-bit integer, while
    // -2^63 does. A whole-number row at 6.4 sends the integer 6; a NaN fails both comparisons and
    // is sent as the double it is.
    constexpr double limit = 9223372036854775808.0; // 2^63
    const double rounded = std::round(value);
    if (integer && rounded >= -limit && rounded < limit)
        return static_cast<std::int64_t>(rounded);
    return value;
}

// Sets wording and colors together, so the button can't say "Cancel" in the bake colors. Both fill
// arguments are the same color, as are both text arguments, because the button isn't a toggle.
// `tr` is qualified with the class since a free function has no translation context of its own.
void styleBakeButton(RoundButton& button, bool busy) {
    const QColor fill = busy ? theme::washLight() : theme::accent(theme::yellow());
    const QColor text = busy ? theme::text() : theme::accentText(theme::ink());
    button.setText(busy ? CardsPanel::tr("Cancel") : CardsPanel::tr("Bake maps"));
    button.setFill(fill, fill);
    button.setTextColors(text, text);
}

} // namespace

CardsPanel::CardsPanel(QWidget* parent) : GlassPanel(parent, 24) {
    // Opaque enough that the graph under the panel cannot be read through it.
    setColor(theme::floatingFill());
    setFixedWidth(316);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent here and handed to the scroll area on the next line. The rows below
    // go into this widget rather than into the panel, so they scroll when the panel can't be tall
    // enough.
    auto* content = new QWidget;
    scrollArea = new FitScrollArea(content, this);
    outer->addWidget(scrollArea);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    QHBoxLayout* header = panelTitleRow(theme::blue(), tr("Cards"), content);
    nodeCombo = new QComboBox(content);
    nodeCombo->setObjectName("cardsNode");
    nodeCombo->setMinimumWidth(110);
    nodeCombo->setToolTip(tr("The Cards node the panel edits"));
    addNodeButton = cardsPanelButton(tr("Add Cards node"), 30, 10, 12, 12, content);
    addNodeButton->setObjectName("addCardsNode");
    const QColor addFill = theme::accent(theme::blue());
    const QColor addText = theme::accentText(Qt::white);
    addNodeButton->setFill(addFill, addFill);
    addNodeButton->setTextColors(addText, addText);
    addNodeButton->setToolTip(tr("A Cards node between the groom and its output: the cards are "
                                 "made from every strand"));
    header->addWidget(nodeCombo);
    header->addWidget(addNodeButton);
    layout->addLayout(header);

    auto* viewRow = new QHBoxLayout;
    viewRow->setSpacing(8);
    viewChoice = new Segmented(content);
    viewChoice->setObjectName("cardsView");
    viewChoice->setItems({{tr("Strands"), theme::yellow(), theme::ink(), {}},
                          {tr("Cards"), theme::blue(), Qt::white, {}}});
    viewChoice->setBackground(theme::washLight());
    viewChoice->setSegmentHeight(30);
    viewChoice->setPadding(3);
    viewChoice->setFontSize(12);
    viewChoice->setStretch(true);
    viewChoice->setToolTip(tr("What the viewport shows: the strands, or the cards made from them"));
    mapsToggle = cardsPanelButton(tr("Maps"), 30, 10, 12, 12, content);
    mapsToggle->setObjectName("cardsMaps");
    mapsToggle->setFontWeight(800);
    mapsToggle->setCheckable(true);
    // Checked before the signals are connected further down, so the initial state doesn't emit
    // `viewChanged`.
    mapsToggle->setChecked(true);
    mapsToggle->setFill(theme::washLight(), theme::emeraldDim());
    mapsToggle->setTextColors(theme::textMuted(), theme::emeraldLight());
    mapsToggle->setToolTip(tr("The cards with their baked maps (after a bake), else flat in the "
                              "color of the strands they stand for"));
    viewRow->addWidget(viewChoice, 1);
    viewRow->addWidget(mapsToggle);
    layout->addLayout(viewRow);

    // The LOD row, the sliders and the atlas row share this parent, which lets `setBusy` disable
    // them with one call. Its layout has to exist before the first `addSlider`, which appends to
    // `settings->layout()`.
    settings = new QWidget(content);
    settings->setObjectName("cardsSettings");
    auto* settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(0, 0, 0, 0);
    settingsLayout->setSpacing(12);
    auto* lodRow = new QHBoxLayout;
    lodRow->setSpacing(10);
    lodChoice = new Segmented(settings);
    lodChoice->setObjectName("cardsLod");
    // The order is tied to `cardsPresets()`: an item's index is used directly as the preset's
    // index, and `sliderChanged` selects "Custom" as the index just past the last preset. Adding
    // or moving a preset means changing this list in the same way.
    lodChoice->setItems({{tr("Hero"), theme::red(), Qt::white, {}},
                         {tr("Mid"), theme::yellow(), theme::ink(), {}},
                         {tr("Low"), theme::emerald(), theme::ink(), {}},
                         {tr("Custom"), theme::washLight(), theme::text(), {}}});
    lodChoice->setBackground(theme::washLight());
    lodChoice->setSegmentHeight(28);
    lodChoice->setPadding(3);
    lodChoice->setFontSize(12);
    lodChoice->setStretch(true);
    lodChoice->setToolTip(tr("Hero: 6 cards x 2 layers a clump with flyaway cards; Mid: 2 cards "
                             "a clump; Low: one flat card a clump (the settings below follow)"));
    lodRow->addWidget(captionLabel(tr("LOD"), settings));
    lodRow->addWidget(lodChoice, 1);
    settingsLayout->addLayout(lodRow);

    // The second argument is the node's parameter name; it also becomes the slider's object name.
    // The flag after the range marks whole-number parameters, which step by 1 and are sent as
    // integers.
    addSlider(tr("Cards per clump"), "cardsPerClump", 1, 8, true, theme::blue(),
              tr("Each clump's strands split into this many cards"));
    addSlider(tr("Layers"), "layers", 1, 3, true, theme::blue(),
              tr("Depth layers per clump: inner and outer shells of cards"));
    addSlider(tr("Width scale"), "widthScale", 0.2, 3, false, theme::yellow(),
              tr("Card width, times its strands' spread"));
    addSlider(tr("Segments"), "segments", 1, 32, true, theme::yellow(),
              tr("Quads along each card"));
    addSlider(tr("Variations"), "variations", 0, 64, true, theme::emerald(),
              tr("Textures the cards share (0: every card its own)"));
    addSlider(tr("Max cards"), "maxCards", 0, 20000, true, theme::red(),
              tr("The card budget (0: no limit): neighbouring clumps merge to keep within it; "
                 "lower LODs use fewer"));

    auto* atlasRow = new QHBoxLayout;
    atlasRow->setSpacing(10);
    atlasCombo = new QComboBox(settings);
    atlasCombo->setObjectName("atlasSize");
    // Adding the first entry makes it current and fires `currentIndexChanged`; `atlasChosen` is
    // connected only later, so filling the box edits nothing.
    for (int size : atlasItemSizes)
        atlasCombo->addItem(tr("%1 px").arg(size), size);
    atlasCombo->setToolTip(tr("The atlas resolution the bake takes (the node's atlasSize)"));
    atlasRow->addWidget(captionLabel(tr("Atlas"), settings));
    atlasRow->addWidget(atlasCombo, 1);
    settingsLayout->addLayout(atlasRow);
    layout->addWidget(settings);

    hintLabel = new QLabel(content);
    hintLabel->setObjectName("cardsHint");
    hintLabel->setFont(theme::uiFont(12, 600));
    hintLabel->setStyleSheet(detail::colorStyle(theme::textDim()));
    hintLabel->setWordWrap(true);
    layout->addWidget(hintLabel);

    auto* bakeRow = new QHBoxLayout;
    bakeRow->setSpacing(8);
    // Created without text because `styleBakeButton` sets the wording, here and on each change of
    // the busy state.
    bakeButton = cardsPanelButton({}, 36, 12, 14, 13, content);
    bakeButton->setObjectName("bakeMaps");
    styleBakeButton(*bakeButton, false);
    bakeButton->setToolTip(tr("Bake the cards' maps (depth, coverage, tangent, attribute, color, "
                              "occlusion) as TGA files beside the groom, in Unreal's hair card "
                              "layout; the viewport shows them on the cards"));
    bakeSizeCombo = new QComboBox(content);
    bakeSizeCombo->setObjectName("bakeSize");
    // Being added first, this entry is the default choice. Its 0 means "use the node's atlasSize";
    // the entries after it carry a real edge length.
    bakeSizeCombo->addItem(tr("node's"), 0);
    for (int size : bakeItemSizes)
        bakeSizeCombo->addItem(tr("%1").arg(size), size);
    bakeSizeCombo->setToolTip(tr("The bake's resolution (the node's atlasSize by default)"));
    bakeRow->addWidget(bakeButton, 1);
    bakeRow->addWidget(bakeSizeCombo);
    layout->addLayout(bakeRow);

    bakeProgress = new ProgressBar(content);
    bakeProgress->setObjectName("bakeProgress");
    bakeProgress->hide();
    layout->addWidget(bakeProgress);

    bakeStatusLabel = new QLabel(content);
    bakeStatusLabel->setObjectName("bakeStatus");
    bakeStatusLabel->setFont(theme::uiFont(12, 500));
    bakeStatusLabel->setStyleSheet(detail::colorStyle(theme::textMuted()));
    bakeStatusLabel->setWordWrap(true);
    layout->addWidget(bakeStatusLabel);

    openBakeFolderButton = cardsPanelButton(tr("Open folder"), 28, 9, 12, 12, content);
    openBakeFolderButton->setObjectName("openBakeFolder");
    openBakeFolderButton->setFill(theme::washLight(), theme::washLight());
    openBakeFolderButton->setTextColors(theme::text(), theme::text());
    openBakeFolderButton->hide();
    layout->addWidget(openBakeFolderButton, 0, Qt::AlignLeft);

    atlasPreview = new QLabel(content);
    atlasPreview->setObjectName("atlasPreview");
    atlasPreview->setFixedSize(200, 200);
    atlasPreview->setAlignment(Qt::AlignCenter);
    atlasPreview->setStyleSheet(
        QStringLiteral("background: rgba(0,0,0,0.35); border-radius: 12px;"));
    atlasPreview->setToolTip(tr("The baked atlas: the color map with the coverage as alpha"));
    atlasPreview->hide();
    layout->addWidget(atlasPreview, 0, Qt::AlignHCenter);

    // An index of -1 (an empty box) leaves no node chosen, and the edit handlers then do nothing.
    // The name comes from the item data, not from the visible text. The refresh loads the newly
    // chosen node's values into the rows.
    connect(nodeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (syncing)
            return;
        nodeName = index < 0 ? std::string() : nodeCombo->itemData(index).toString().toStdString();
        refresh();
    });
    connect(lodChoice, &Segmented::changed, this, [this](int index) {
        if (syncing)
            return;
        // "Custom" lies past the end of the presets, so picking it by hand passes the range test
        // for no preset and leaves the node's parameters as they are.
        const std::vector<CardsPreset>& presets = cardsPresets();
        if (index >= 0 && static_cast<std::size_t>(index) < presets.size())
            applyPreset(presets[index]);
    });
    connect(atlasCombo, &QComboBox::currentIndexChanged, this, &CardsPanel::atlasChosen);
    connect(viewChoice, &Segmented::changed, this, [this] {
        if (!syncing)
            emit viewChanged();
    });
    connect(mapsToggle, &RoundButton::toggled, this, [this] {
        if (!syncing)
            emit viewChanged();
    });
    connect(addNodeButton, &RoundButton::clicked, this, &CardsPanel::addNodeRequested);
    // The folder is read at the click, not when connecting, so the signal carries the folder of
    // the bake stored at that moment.
    connect(openBakeFolderButton, &RoundButton::clicked, this,
            [this] { emit openBakeFolderRequested(bakeFolder); });
    // One button serves both actions, so the choice is made from `busy_` at the time of the click.
    // It relies on `setBusy` being called when a bake starts and when it ends; the button doesn't
    // change the state itself.
    connect(bakeButton, &RoundButton::clicked, this, [this] {
        if (busy_)
            emit bakeCancelRequested();
        else
            emit bakeRequested();
    });
    // Has to come last: it fills controls created throughout the constructor.
    refresh();
}

// Makes one stacked slider bound to a node parameter and appends its entry to `rows`. The lambdas
// keep the row's index and not a reference to it, because later calls grow the vector and may move
// its elements.
void CardsPanel::addSlider(const QString& caption, const std::string& param, double min, double max,
                           bool integer, const QColor& fill, const QString& toolTip) {
    auto* slider = new ValueSlider(settings);
    slider->setObjectName(QString::fromStdString(param));
    slider->setStacked(true);
    slider->setCaption(caption);
    slider->setRange(min, max);
    slider->setFill(fill);
    slider->setStep(integer ? 1.0 : 0.05);
    // Adding 0.0 turns a negative zero into a plain one: -0.3 rounds to -0.0, which would print as
    // "-0", and -0.0 + 0.0 prints as "0". Fractional rows show two decimals, matching their step
    // of 0.05.
    slider->setFormatter([integer](double value) {
        return integer ? QString::number(std::round(value) + 0.0, 'f', 0)
                       : QString::number(value, 'f', 2);
    });
    slider->setToolTip(toolTip);
    settings->layout()->addWidget(slider);
    rows.push_back({param, slider, integer, nullptr});
    const std::size_t row = rows.size() - 1;
    connect(slider, &ValueSlider::pressed, this, [this, row] { sliderPressed(row); });
    connect(slider, &ValueSlider::valueChanged, this,
            [this, row](double value) { sliderChanged(row, value); });
    connect(slider, &ValueSlider::released, this, [this, row] { sliderReleased(row); });
}

// Keeps the value from before the drag. It must be read here, since the changes that follow
// overwrite it in the document and the release needs it as the state that undo returns to.
void CardsPanel::sliderPressed(std::size_t row) {
    if (!document || nodeName.empty())
        return;
    rows[row].before = document->paramValue(nodeName, rows[row].param);
}

// Applies each step of a drag to the document at once, so the result can be followed live. The
// final `false` keeps the step out of the undo history, as `sliderReleased` records the drag as a
// whole. A refused value shows its message and leaves the LOD choice alone, with no `edited`
// signal.
void CardsPanel::sliderChanged(std::size_t row, double value) {
    if (syncing || !document || nodeName.empty())
        return;
    SliderRow& changed = rows[row];
    const nlohmann::json sent = sliderParamValue(value, changed.integer);
    if (const std::string refused = document->setParam(nodeName, changed.param, sent, false);
        !refused.empty()) {
        showRefusal(changed.param, refused);
        return;
    }
    if (changed.before.is_null())
        changed.before = sent;
    // A value set by hand no longer stands for a preset, so the choice moves to the item after the
    // last preset: with three presets that is index 3, "Custom".
    lodChoice->setCurrent(static_cast<int>(cardsPresets().size()));
    emit edited(true);
}

// Closes the drag with one undo step. With Layers dragged from 1 through 2 to 3, the press keeps
// 1, the changes write 2 and 3, and this records 1 to 3.
void CardsPanel::sliderReleased(std::size_t row) {
    if (!document || nodeName.empty())
        return;
    SliderRow& released = rows[row];
    // Read back from the document and not from the slider, so the step ends at the last value the
    // document accepted even when a later one was refused.
    const nlohmann::json current = document->paramValue(nodeName, released.param);
    if (!released.before.is_null())
        if (const std::string refused =
                document->recordParamChange(nodeName, released.param, released.before, current);
            !refused.empty())
            showRefusal(released.param, refused);
    // Null marks that no drag is running, so this start value can't be taken for that of a later
    // change.
    released.before = nullptr;
    emit edited(false);
}

// The document gets the preset's name and not its values, so the name has to be one that
// `findCardsPreset` knows. A refusal goes to the status label as the document worded it.
void CardsPanel::applyPreset(const CardsPreset& preset) {
    if (!document || nodeName.empty() || !findCardsPreset(preset.name))
        return;
    if (const std::string refused = document->applyCardPreset(nodeName, preset.name);
        !refused.empty())
        setBakeStatus(QString::fromStdString(refused));
    emit edited(false);
}

// A pick is complete in itself, so it is passed with `true` and needs no separate recording,
// unlike the steps of a slider drag. The index is negative when the box has no current entry.
void CardsPanel::atlasChosen(int index) {
    if (syncing || !document || nodeName.empty() || index < 0)
        return;
    const nlohmann::json size = atlasCombo->itemData(index).toInt();
    if (const std::string refused = document->setParam(nodeName, "atlasSize", size, true);
        !refused.empty())
        showRefusal("atlasSize", refused);
    emit edited(false);
}

void CardsPanel::showRefusal(const std::string& param, const std::string& message) {
    // Both texts are filled in by one `arg` call, so a "%1" or "%2" inside the document's message
    // is shown as it is and not replaced.
    setBakeStatus(tr("Cannot set %1: %2")
                      .arg(QString::fromStdString(param), QString::fromStdString(message)));
}

// Call with true when a bake starts and with false when it ends. The flag is set first because
// `setBakeProgress`, called below, ignores reports while it is false.
void CardsPanel::setBusy(bool busy) {
    busy_ = busy;
    styleBakeButton(*bakeButton, busy);
    // The bake button is left out of the list, as it has to stay clickable to cancel. The casts
    // give the list's entries one common type, which the loop needs.
    for (QWidget* control : {static_cast<QWidget*>(nodeCombo), static_cast<QWidget*>(addNodeButton),
                             static_cast<QWidget*>(viewChoice), static_cast<QWidget*>(mapsToggle),
                             settings, static_cast<QWidget*>(bakeSizeCombo)})
        control->setEnabled(!busy);
    // While busy the button cancels and needs no node; otherwise it starts a bake, which needs a
    // chosen one.
    bakeButton->setEnabled(busy || !nodeName.empty());
    bakeProgress->setVisible(busy);
    if (busy)
        setBakeProgress(0, 0);
    // Showing or hiding the progress bar changes the content's height, so the panel is sized
    // again.
    fitContents();
}

// Reports that arrive after the bake has ended are dropped; otherwise a late one would replace the
// final result in the status label with a percentage.
void CardsPanel::setBakeProgress(std::size_t done, std::size_t total) {
    if (!busy_)
        return;
    bakeProgress->setFraction(progressFraction(done, total));
    setBakeStatus(tr("Baking maps... %1%").arg(progressPercent(done, total)));
}

} // namespace velloran::app
