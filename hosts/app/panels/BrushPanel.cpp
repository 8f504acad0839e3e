/*
 * Shows the tool settings of the current brush session as a form and writes the user's edits back
 * to them. Each control is wired in two directions: a signal handler stores the new value and
 * emits settingsChanged, and a function in syncs copies the stored value into the control. refresh
 * runs these functions with the refreshing flag set, and the handlers ask writable first, so
 * loading values is never taken for an edit. Handlers and syncs look the settings up through the
 * session at the time they run, which lets the form be built before there is a session and kept
 * when it changes.
 */
#include "app/panels/BrushPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/brushPanelChoices.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/ui/withShortcut.h"
#include "brush/BrushToolSettings.h"
#include "brush/brushSettingCatalog.h"
#include "guides/GuideHierarchy.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace velloran::app {
namespace {

// The catalogue's label of the setting, or the key where the catalogue has none.
QString brushSettingLabel(const char* key) {
    const BrushSettingInfo* entry = brushSetting(key);
    return QString::fromStdString(entry ? entry->label : std::string(key));
}

// An empty result makes check and slider leave the control without a tooltip.
QString brushSettingToolTip(const char* key) {
    const BrushSettingInfo* entry = brushSetting(key);
    return entry ? QString::fromStdString(entry->tooltip) : QString();
}

// The cast is unchecked, so the box has to be one made by the section helper in the constructor,
// which gives it a QFormLayout.
QFormLayout* brushSectionForm(QGroupBox* box) { return static_cast<QFormLayout*>(box->layout()); }

} // namespace

BrushPanel::BrushPanel(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("brushScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(6, 6, 6, 6);
    const auto section = [&](const QString& title) {
        auto* box = new QGroupBox(title, content);
        // Constructing the layout with the box as parent installs it there, which is where
        // brushSectionForm finds it again.
        new QFormLayout(box);
        layout->addWidget(box);
        return box;
    };
    QGroupBox* brush = section(tr("Brush"));
    QGroupBox* targets = section(tr("Targets"));
    QGroupBox* placement = section(tr("Place, Draw, Paint"));
    layout->addStretch(1);
    // Building only registers the getters and setters without calling them, so it works while
    // there is no session.
    buildBrushSection(brush);
    buildTargetsSection(targets);
    buildPlacementSection(placement);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // Stays disabled until setBrushSession brings a session, since there is nothing to edit before
    // that.
    setEnabled(false);
}

BrushPanel::~BrushPanel() = default;

// Needs a session, as the pointer is used unchecked. Callers test it first, either directly or
// through writable and refresh.
BrushToolSettings& BrushPanel::settings() const { return session->tool.settings; }

// The guard at the top of each control's change handler. Without it a refresh could alter the
// settings: a stored 300 segments is clamped to 200 by the spin box, whose signal would then write
// 200 back.
bool BrushPanel::writable() const { return session && !refreshing; }

// Null detaches the panel: it is disabled, and refresh returns early, so the controls keep showing
// the last values.
void BrushPanel::setBrushSession(BrushSession* brushSession) {
    session = brushSession;
    setEnabled(session != nullptr);
    refresh();
}

void BrushPanel::refresh() {
    if (!session)
        return;
    // The flag spans the whole loop because setting a control emits the same change signal as a
    // user's edit.
    refreshing = true;
    for (const std::function<void()>& sync : syncs)
        sync();
    refreshing = false;
}

// Rebuilds the list and keeps the chosen group if it still exists. If "bangs" was chosen and the
// new names hold only "sides", the choice returns to the first entry and the stored group is
// cleared.
void BrushPanel::setGroups(const std::vector<std::string>& names) {
    // clear and addItem change the current index on the way. Blocking the signals keeps these
    // passing choices out of the settings.
    const bool wasBlocked = groupCombo->blockSignals(true);
    // Read before clear, which would lose it. The item data is compared rather than the text,
    // because the first entry has a translated text but empty data.
    const QString chosen = groupCombo->currentData().toString();
    groupCombo->clear();
    groupCombo->addItem(tr("(by level)"), QString());
    for (const std::string& name : names) {
        const QString text = QString::fromStdString(name);
        groupCombo->addItem(text, text);
    }
    const int index = groupCombo->findData(chosen);
    groupCombo->setCurrentIndex(index < 0 ? 0 : index);
    // An empty choice means no group was set, so there is nothing to clear. The change is made
    // directly, without settingsChanged.
    if (index < 0 && session && !chosen.isEmpty())
        settings().brush.group.clear();
    // Restores the earlier state instead of simply unblocking, in case a caller had blocked the
    // signals already.
    groupCombo->blockSignals(wasBlocked);
}

// Adds a labelled check box and wires it both ways: toggled calls set when the panel is writable,
// and a new entry in syncs calls get. The box is returned so that the caller can name it.
QCheckBox* BrushPanel::check(QGroupBox* box, const QString& label, std::function<bool()> get,
                             std::function<void(bool)> set, const QString& toolTip) {
    auto* control = new QCheckBox(box);
    if (!toolTip.isEmpty())
        control->setToolTip(toolTip);
    brushSectionForm(box)->addRow(label, control);
    connect(control, &QCheckBox::toggled, this, [this, set = std::move(set)](bool on) {
        if (!writable())
            return;
        set(on);
        emit settingsChanged();
    });
    syncs.push_back([control, get = std::move(get)] { control->setChecked(get()); });
    return control;
}

// Wires a slider the way check wires a check box. The four bounds are easy to mix up: min and max
// go to setRange, lo and hi to setLimits, and the callers keep the range within the limits, as
// with 5 to 400 inside 5 to 2000 for the radius.
ValueSlider* BrushPanel::slider(QGroupBox* box, const QString& caption, double min, double max,
                                double lo, double hi, int decimals, std::function<double()> get,
                                std::function<void(double)> set, const QString& toolTip) {
    auto* control = new ValueSlider(box);
    control->setStacked(true);
    control->setCaption(caption);
    control->setLimits(lo, hi);
    control->setRange(min, max);
    control->setDecimals(decimals);
    control->setStep(0);
    control->setFill(theme::blue());
    if (!toolTip.isEmpty())
        control->setToolTip(toolTip);
    brushSectionForm(box)->addRow(control);
    connect(control, &ValueSlider::valueChanged, this, [this, set = std::move(set)](double value) {
        if (!writable())
            return;
        set(value);
        emit settingsChanged();
    });
    syncs.push_back([control, get = std::move(get)] { control->setValue(get()); });
    return control;
}

void BrushPanel::buildBrushSection(QGroupBox* box) {
    QFormLayout* form = brushSectionForm(box);
    ValueSlider* radius = slider(
        box, tr("Radius"), 5, 400, 5, 2000, 0, [this] { return double(settings().radius); },
        [this](double value) { settings().setRadius(float(value)); },
        withShortcut(tr("The brush circle in pixels (middle-drag sets it too)"), "brush.radius"));
    radius->setObjectName(QStringLiteral("radius"));
    // Rounds to whole pixels for display only, so 87.6 reads as "88 px".
    radius->setFormatter(
        [](double value) { return tr("%1 px").arg(static_cast<long long>(std::lround(value))); });
    slider(
        box, tr("Strength"), 0, 2, -10, 10, 2, [this] { return double(settings().brush.strength); },
        [this](double value) { settings().brush.strength = float(value); },
        withShortcut(tr("Comb: the fraction of the drag; others: the effect per stamp "
                        "(Shift+middle-drag sets it too)"),
                     "brush.strength"))
        ->setObjectName(QStringLiteral("strength"));
    // The slider shows the complement of the stored hardness. A falloff of 0.25 is stored as
    // hardness 0.75 and read back as 1 - 0.75 = 0.25, so both functions have to invert.
    slider(
        box, brushSettingLabel("falloff"), 0, 1, 0, 1, 2,
        [this] { return 1.0 - double(settings().brush.falloff.hardness); },
        [this](double value) { settings().setHardness(float(1.0 - value)); },
        brushSettingToolTip("falloff"))
        ->setObjectName(QStringLiteral("falloff"));
    curve(
        box, "falloffProfile", "[[0, 1], [0.5, 0.56], [1, 0]]",
        [this] { return settings().falloffProfileText(); },
        [this](const std::string& text) { settings().setFalloffProfile(text); });
    curve(
        box, "strengthProfile", "[[0, 0.25], [1, 1]]",
        [this] { return settings().strengthProfileText(); },
        [this](const std::string& text) { settings().setStrengthProfile(text); });
    check(
        box, tr("Pen pressure"), [this] { return settings().pressure; },
        [this](bool on) { settings().pressure = on; }, tr("A pen's pressure scales the strength"))
        ->setObjectName(QStringLiteral("pressure"));

    symmetryCombo = new QComboBox(box);
    symmetryCombo->setObjectName(QStringLiteral("symmetry"));
    // The texts are translated, so the stored name is found by position. The order here has to
    // agree with symmetryNameAt and symmetryIndex.
    symmetryCombo->addItems(
        {tr("Off"), tr("World X"), tr("World Y"), tr("World Z"), tr("Topology")});
    symmetryCombo->setToolTip(withShortcut(
        brushSettingToolTip("symmetry") +
            tr(" (World X, Y, Z: across the plane where that coordinate is the center)"),
        "brush.symmetry"));
    form->addRow(brushSettingLabel("symmetry"), symmetryCombo);
    connect(symmetryCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!writable())
            return;
        settings().setSymmetry(symmetryNameAt(index));
        emit settingsChanged();
    });
    syncs.push_back([this] { symmetryCombo->setCurrentIndex(symmetryIndex(settings())); });

    slider(
        box, tr("Symmetry center"), -10, 10, -1000000, 1000000, 3,
        [this] { return double(settings().brush.symmetryCenter); },
        [this](double value) { settings().brush.symmetryCenter = float(value); }, QString())
        ->setObjectName(QStringLiteral("symmetryCenter"));
    check(
        box, brushSettingLabel("frontFacingOnly"), [this] { return settings().frontFacingOnly; },
        [this](bool on) { settings().frontFacingOnly = on; },
        brushSettingToolTip("frontFacingOnly"))
        ->setObjectName(QStringLiteral("frontFacingOnly"));

    levelSpin = new QSpinBox(box);
    levelSpin->setObjectName(QStringLiteral("level"));
    // The special text stands for the minimum, so "every level" is shown for -1 and has to move
    // along if the lower bound changes.
    levelSpin->setRange(-1, 7);
    levelSpin->setSpecialValueText(tr("every level"));
    levelSpin->setToolTip(tr("The hierarchy level brushed (0 primaries; Shift+click a guide "
                             "solos it and picks its level)"));
    form->addRow(tr("Level"), levelSpin);
    connect(levelSpin, &QSpinBox::valueChanged, this, [this](int value) {
        if (!writable())
            return;
        settings().brush.level = value;
        emit settingsChanged();
    });
    syncs.push_back([this] { levelSpin->setValue(settings().brush.level); });

    groupCombo = new QComboBox(box);
    groupCombo->setObjectName(QStringLiteral("group"));
    groupCombo->addItem(tr("(by level)"), QString());
    groupCombo->setToolTip(tr("Brush only this guide group instead of a level"));
    form->addRow(tr("Group"), groupCombo);
    connect(groupCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!writable())
            return;
        // The data of the first entry is empty, so choosing "(by level)" stores an empty group
        // name.
        settings().brush.group = groupCombo->itemData(index).toString().toStdString();
        emit settingsChanged();
    });
    syncs.push_back([this] {
        const QString group = QString::fromStdString(settings().brush.group);
        int index = groupCombo->findData(group);
        // The stored group may be absent from the list. It is then appended and selected, so that
        // the combo shows what the brush really uses instead of "(by level)".
        if (index < 0 && !group.isEmpty()) {
            groupCombo->addItem(group, group);
            index = groupCombo->count() - 1;
        }
        groupCombo->setCurrentIndex(index < 0 ? 0 : index);
    });

    check(
        box, tr("Selected only"), [this] { return settings().selectedOnly; },
        [this](bool on) { settings().selectedOnly = on; }, tr("Brush the selected guides alone"))
        ->setObjectName(QStringLiteral("selectedOnly"));
    check(
        box, tr("Propagate"), [this] { return settings().brush.propagate; },
        [this](bool on) { settings().brush.propagate = on; }, tr("Also edit locked descendants"))
        ->setObjectName(QStringLiteral("propagate"));
    check(
        box, tr("Collide"), [this] { return settings().brush.collide; },
        [this](bool on) { settings().brush.collide = on; },
        tr("Keep edited guides out of the scalp"))
        ->setObjectName(QStringLiteral("collide"));
    check(
        box, brushSettingLabel("stretch"), [this] { return settings().brush.stretch; },
        [this](bool on) { settings().brush.stretch = on; }, brushSettingToolTip("stretch"))
        ->setObjectName(QStringLiteral("stretch"));
    // This value lives in the session itself, not in its tool settings like the others. The lower
    // bound of 0.01 keeps the slider from reaching zero.
    slider(
        box, tr("Sculpt density"), 0.01, 1, 0.01, 1, 2,
        [this] { return double(session->sculptDensity); },
        [this](double value) { session->sculptDensity = float(value); },
        tr("The fraction of the strands shown while a stroke is live (the release shows them "
           "all)"))
        ->setObjectName(QStringLiteral("sculptDensity"));
}

void BrushPanel::buildTargetsSection(QGroupBox* box) {
    struct Target {
        QString label;
        QString toolTip;
        const char* name;
        // A pointer to member names the flag without tying it to an object, so one pair of
        // functions serves all rows and applies the flag to the current session's settings.
        bool BrushToolSettings::*flag;
    };
    const Target rows[] = {
        {tr("Guides"), tr("The shaping brushes act on guides"), "targetGuides",
         &BrushToolSettings::targetGuides},
        {tr("Parts"), tr("... and on part lines"), "targetParts", &BrushToolSettings::targetParts},
        {tr("Flow"), tr("... and on flow arrows"), "targetFlow", &BrushToolSettings::targetFlow},
        {tr("Erase guides"), QString(), "eraseGuides", &BrushToolSettings::eraseGuides},
        {tr("Erase parts"), QString(), "eraseParts", &BrushToolSettings::eraseParts},
        {tr("Erase flow"), QString(), "eraseFlow", &BrushToolSettings::eraseFlow},
    };
    for (const Target& row : rows) {
        // Copied out of the table because the functions made below are kept after rows has gone
        // out of scope.
        const auto flag = row.flag;
        check(
            box, row.label, [this, flag] { return settings().*flag; },
            [this, flag](bool on) { settings().*flag = on; }, row.toolTip)
            ->setObjectName(QString::fromLatin1(row.name));
    }
}

void BrushPanel::buildPlacementSection(QGroupBox* box) {
    QFormLayout* form = brushSectionForm(box);
    slider(
        box, tr("Length"), 0.01, 50, 0.01, 10000, 3,
        [this] { return double(settings().newGuides.length); },
        [this](double value) { settings().newGuides.length = float(value); },
        tr("New guides' length (standing, or without neighbors to match)"))
        ->setObjectName(QStringLiteral("length"));

    auto* segments = new QSpinBox(box);
    segments->setObjectName(QStringLiteral("segments"));
    segments->setRange(2, 200);
    form->addRow(tr("Segments"), segments);
    connect(segments, &QSpinBox::valueChanged, this, [this](int value) {
        if (!writable())
            return;
        settings().setSegments(value);
        emit settingsChanged();
    });
    // The spin box is a local variable here, so the pointer is captured by value to remain valid
    // after this method returns.
    syncs.push_back([this, segments] { segments->setValue(settings().newGuides.segments); });

    slider(
        box, tr("Spacing"), 0, 10, 0, 10000, 3,
        [this] { return double(settings().newGuides.spacing); },
        [this](double value) { settings().newGuides.spacing = float(value); },
        tr("Place many: no new root closer than this to another of the group"))
        ->setObjectName(QStringLiteral("spacing"));
    check(
        box, tr("Match neighbors"), [this] { return settings().newGuides.matchNeighbors; },
        [this](bool on) { settings().newGuides.matchNeighbors = on; },
        tr("New guides interpolate the nearest guides' shape instead of standing straight"))
        ->setObjectName(QStringLiteral("matchNeighbors"));
    check(
        box, brushSettingLabel("soloNewGuides"),
        [this] { return settings().newGuides.soloNewGuides; },
        [this](bool on) { settings().newGuides.soloNewGuides = on; },
        brushSettingToolTip("soloNewGuides"))
        ->setObjectName(QStringLiteral("soloNewGuides"));

    auto* unfreeze = new QPushButton(tr("Unfreeze All"), box);
    unfreeze->setObjectName(QStringLiteral("unfreezeAll"));
    unfreeze->setToolTip(tr("Clear the freeze mask: every guide can be brushed again "
                            "(Shift+click off a guide with a brush does the same)"));
    // Added without a label, the button takes the full width of the form.
    form->addRow(unfreeze);
    connect(unfreeze, &QPushButton::clicked, this, &BrushPanel::unfreezeAll);

    // Adds a text field for a string in the settings. field returns a reference to that string, so
    // the same function serves for reading, comparing and writing.
    const auto textRow = [&](QLineEdit*& edit, const char* name, const QString& label,
                             const QString& toolTip, std::function<std::string&()> field) {
        edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setToolTip(toolTip);
        form->addRow(label, edit);
        // The handlers outlive this call, so they capture copies of the pointer and of field, not
        // the reference parameter.
        QLineEdit* control = edit;
        // Typing alone writes nothing: the text is taken when the field is left or confirmed.
        // Leaving it again without a change is no edit.
        connect(control, &QLineEdit::editingFinished, this, [this, control, field] {
            if (!writable())
                return;
            std::string text = control->text().toStdString();
            // Pressing Enter and then leaving the field can finish the editing twice. The
            // comparison lets only a real change through to settingsChanged.
            if (text == field())
                return;
            field() = std::move(text);
            emit settingsChanged();
        });
        syncs.push_back([control, field] { control->setText(QString::fromStdString(field())); });
    };
    // The return type is spelled out because a lambda would otherwise return a copy, and writing
    // through field needs the string in the settings itself.
    textRow(attributeEdit, "attribute", tr("Attribute"),
            tr("Paint: the per-guide attribute painted"),
            [this]() -> std::string& { return settings().brush.attribute; });
    slider(
        box, tr("Value"), 0, 1, -10000, 10000, 3, [this] { return double(settings().brush.value); },
        [this](double value) { settings().brush.value = float(value); },
        tr("Paint: the value painted toward"))
        ->setObjectName(QStringLiteral("value"));
    check(
        box, tr("Pointwise"), [this] { return settings().brush.pointwise; },
        [this](bool on) { settings().brush.pointwise = on; },
        tr("Paint a per-point layer along the guide instead of one value per guide"))
        ->setObjectName(QStringLiteral("pointwise"));
    textRow(partNameEdit, "partName", tr("Part name"),
            tr("Part: the new part's name (made unique)"),
            [this]() -> std::string& { return settings().partName; });

    flowCombo = new QComboBox(box);
    flowCombo->setObjectName(QStringLiteral("flowSink"));
    // The items are the stored sink kinds themselves.
    flowCombo->addItems({QStringLiteral("arrows"), QStringLiteral("whorl"),
                         QStringLiteral("whorlcw"), QStringLiteral("converge"),
                         QStringLiteral("part")});
    flowCombo->setToolTip(
        tr("Flow: arrows along the stroke, or a sink of this kind where clicked"));
    form->addRow(tr("Flow"), flowCombo);
    connect(flowCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!writable())
            return;
        settings().flowSink = flowSinkAt(index);
        emit settingsChanged();
    });
    syncs.push_back([this] { flowCombo->setCurrentIndex(flowSinkIndex(settings().flowSink)); });
}

// Removes the whole mask attribute from the guides as one named document edit. Without a session
// or a document it does nothing.
void BrushPanel::unfreezeAll() {
    if (!session || !session->document)
        return;
    // The mask the brush reads, whatever name a script gave it.
    const std::string attribute = settings().brush.freezeAttribute;
    // An empty result means the edit went through; any other text is the reason it was refused and
    // is passed on in the message.
    const std::string refused = session->document->editGuides(
        "unfreeze all", [&](GuideHierarchy& guides) { guides.removeAttribute(attribute); });
    if (!refused.empty())
        emit message(tr("Cannot unfreeze: %1").arg(QString::fromStdString(refused)));
    emit settingsChanged();
}

} // namespace velloran::app
