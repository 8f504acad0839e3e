/*
 * Sets up the card's tabs and its scrolled pages, and keeps the controls in step with the held
 * records. Setters store a record and call a refresh, which writes it into the controls while
 * `updating_` is set. In the other direction `markEdited` takes a stored user edit, drops the
 * preset name it no longer matches and emits the signal for that record. Whatever changes the
 * visible content also calls `updateGeometry`, because `sizeHint` depends on the page shown.
 */
#include "app/overlay/LookCard.h"

#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace velloran::app {

LookCard::LookCard(QWidget* parent)
    : GlassPanel(parent, 24), material_(hairMaterialPreset("groom")),
      lighting_(lightingPreset("studio")) {
    // Opaque enough that the graph under the card cannot be read through it.
    setColor(theme::floatingFill());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 18, 18);
    layout->setSpacing(12);

    tabs_ = new Segmented(this);
    tabs_->setObjectName(QStringLiteral("lookTabs"));
    std::vector<Segmented::Item> tabItems;
    for (const QString& label : {tr("Material"), tr("Lighting"), tr("Render")})
        tabItems.push_back({label, theme::red(), theme::white(), QString()});
    tabs_->setItems(std::move(tabItems));
    tabs_->setBackground(theme::washLight());
    tabs_->setSegmentHeight(34);
    tabs_->setPadding(3);
    tabs_->setSegmentPadding(12);
    tabs_->setFontSize(13);
    tabs_->setStretch(true);
    layout->addWidget(tabs_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("lookScroll"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Created without a parent; `setWidget` below hands it to the scroll area, which then owns it.
    content_ = new QWidget;
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    scroll_->setWidget(content_);
    // The stretch gives the scroll area the remaining height, so under a height limit the page
    // scrolls and the tabs stay in view.
    layout->addWidget(scroll_, 1);

    materialPage_ = addPage();
    materialPage_->setObjectName(QStringLiteral("materialPage"));
    // The cast relies on `addPage` giving each page a box layout; the same holds for the two other
    // pages.
    auto* materialLayout = static_cast<QBoxLayout*>(materialPage_->layout());
    buildGroomColor(materialLayout);
    moreBox_ = new QWidget(materialPage_);
    moreBox_->setObjectName(QStringLiteral("moreBox"));
    auto* moreLayout = new QVBoxLayout(moreBox_);
    moreLayout->setContentsMargins(0, 0, 0, 0);
    moreLayout->setSpacing(12);
    buildHairMaterial(moreLayout);
    buildSurfaces(moreLayout);
    materialLayout->addWidget(moreBox_);
    moreBox_->hide();

    lightingPage_ = addPage();
    lightingPage_->setObjectName(QStringLiteral("lightingPage"));
    buildLighting(static_cast<QBoxLayout*>(lightingPage_->layout()));
    renderPage_ = addPage();
    renderPage_->setObjectName(QStringLiteral("renderPage"));
    buildRender(static_cast<QBoxLayout*>(renderPage_->layout()));

    // Connected only after all three pages exist, since `showPage` uses each of them without a
    // null check.
    connect(tabs_, &Segmented::changed, this, [this](int page) { showPage(page); });
    lightingPage_->hide();
    renderPage_->hide();
    // Needs the finished rows, as it runs the refreshers and fills the light rows. The surface
    // rows have a refresh of their own.
    refresh();
    refreshSurface();
}

LookCard::~LookCard() {
    // Children report their last changes while they are destroyed (a colour field loses its
    // focus and finishes its edit): with the guard set the handlers ignore them, and the
    // children go while the card is still whole, not after its part of the object is gone.
    updating_ = true;
    // Direct children only: deleting a child deletes its descendants too, so a recursive list
    // would hold pointers that are already gone.
    qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void LookCard::setMaterial(const HairMaterial& material) {
    material_ = material;
    refresh();
}

// The record is stored first, because `refresh` picks the checked preset button by
// `lighting_.name`.
void LookCard::setLighting(const LightingSetup& lighting) {
    lighting_ = lighting;
    refresh();
}

void LookCard::setGroomColor(const GroomColor& color) {
    groomColor_ = color;
    updateGroomColor();
}

void LookCard::setPage(int page) {
    tabs_->setCurrent(page);
    // Called directly, so the page is right whether or not `setCurrent` emits `changed`; showing
    // the same page twice does no harm.
    showPage(page);
}

void LookCard::showPage(int page) {
    materialPage_->setVisible(page == 0);
    lightingPage_->setVisible(page == 1);
    renderPage_->setVisible(page == 2);
    // Pages differ in height, so the parent layout has to ask for the size hint again.
    updateGeometry();
}

void LookCard::setExpanded(bool on) {
    expanded_ = on;
    moreBox_->setVisible(on);
    moreButton_->setText(on ? tr("Fewer settings") : tr("More settings"));
    updateGeometry();
}

void LookCard::setMaxHeight(int height) {
    maxHeight_ = height;
    updateGeometry();
}

QSize LookCard::sizeHint() const {
    // `isVisibleTo` asks whether the page would show if its container did, which also works while
    // the card itself is hidden; `isVisible` would then be false for every page. With no page
    // visible the render page is measured.
    const QWidget* page = materialPage_->isVisibleTo(content_)   ? materialPage_
                          : lightingPage_->isVisibleTo(content_) ? lightingPage_
                                                                 : renderPage_;
    constexpr int width = 272;
    // A wrapped label is taller at the page's real width than its size hint says: measured at
    // that width, the last lines of a page are not cut off.
    const int pageWidth = content_->width() > 0 ? content_->width() : width - 36;
    const int pageHeight =
        page->hasHeightForWidth() ? page->heightForWidth(pageWidth) : page->sizeHint().height();
    // The 48 is the top and bottom margin of 18 each plus the spacing of 12 between tabs and
    // pages. A page of 400 with tabs of 40 gives 488; a limit of 300 cuts that to 300.
    const int height = pageHeight + tabs_->sizeHint().height() + 48;
    if (maxHeight_ > 0 && maxHeight_ < height)
        return QSize(width, maxHeight_);
    return QSize(width, height);
}

void LookCard::uncheckAll(const std::vector<QAbstractButton*>& buttons) {
    // Restores the previous guard instead of clearing it, so a call made inside a guarded section
    // does not end that section early.
    const bool was = std::exchange(updating_, true);
    for (QAbstractButton* button : buttons)
        button->setChecked(false);
    updating_ = was;
}

// Call it after the new value is in the record. The name is cleared first, so the controls and the
// receivers of the signal see a record without a preset. Each signal goes out after the guard is
// restored, so the handlers are not blocked by it while receivers run.
void LookCard::markEdited(Target target) {
    switch (target) {
    case Target::Material: {
        material_.name.clear();
        uncheckAll(swatchButtons_);
        // Fields shown in two places (the pigment sliders without a node, the pigment source)
        // follow the edit in both, and the hint says which pigment the render now takes.
        const bool was = std::exchange(updating_, true);
        for (const auto& show : materialRefreshers_)
            show();
        updateGroomColor();
        updating_ = was;
        emit materialEdited();
        break;
    }
    case Target::Lighting:
        lighting_.name.clear();
        uncheckAll(lightingPresetButtons_);
        emit lightingEdited();
        break;
    case Target::Surface: {
        SurfaceMaterial* surface = currentSurface();
        // With no surface selected there is no record to change, and no signal is sent.
        if (surface == nullptr)
            return;
        surface->name.clear();
        const bool was = std::exchange(updating_, true);
        // Index -1 empties the preset combo. This makes the combo report a change, which the guard
        // marks as not coming from the user.
        surfacePresetBox_->setCurrentIndex(-1);
        updating_ = was;
        emit surfaceEdited(surfaceBox_->currentIndex(), *surface);
        break;
    }
    }
}

void LookCard::refresh() {
    updating_ = true;
    updateGroomColor();
    for (const auto& show : materialRefreshers_)
        show();
    // Buttons and names run in parallel: button i stands for name i, so both vectors must be
    // filled in the same order.
    for (std::size_t i = 0; i < lightingPresetButtons_.size(); ++i)
        lightingPresetButtons_[i]->setChecked(lighting_.name == lightingPresetNames_[i]);
    for (const auto& show : lightingRefreshers_)
        show();
    fillLightRows();
    // Set to false whatever it was before, unlike in `uncheckAll`; a guard held by a caller ends
    // here.
    updating_ = false;
    updateGeometry();
}

SurfaceMaterial* LookCard::currentSurface() {
    // The combo is null until the surface rows are built.
    if (surfaceBox_ == nullptr)
        return nullptr;
    const int index = surfaceBox_->currentIndex();
    // Covers a combo with no selection (-1) and an index beyond the held entries.
    if (index < 0 || index >= static_cast<int>(surfaces_.size()))
        return nullptr;
    // Points into `surfaces_`, so edits through it change the held record; it is valid only until
    // that vector is replaced or resized.
    return &surfaces_[static_cast<std::size_t>(index)].material;
}

} // namespace velloran::app
