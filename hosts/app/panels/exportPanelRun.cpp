/*
 * Builds the export panel's run controls and keeps them in step with the document and a running
 * export. The panel exports nothing itself: its buttons emit signals, and the owner answers
 * through setBusy(), setProgress() and setStatus(). The exporting flag decides what the main
 * button does and whether progress is put into words. The output line holds the output path, and
 * each change of its text also updates the binary box and clears an old status.
 */
#include "app/panels/ExportPanel.h"

#include "app/panels/ProgressBar.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/exportOutputPath.h"
#include "app/panels/exportTargets.h"
#include "app/panels/progressFraction.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace velloran::app {
namespace {

// A button of the run controls with one fill and one text colour whether checked or not.
RoundButton* exportRunButton(QWidget* parent, const QString& objectName, const QString& text,
                             int diameter, int radius, int padding, const QColor& fill,
                             const QColor& textColor) {
    auto* button = new RoundButton(parent);
    button->setObjectName(objectName);
    button->setText(text);
    button->setDiameter(diameter);
    button->setRadius(radius);
    button->setPadding(padding);
    button->setFontSize(13);
    button->setFill(fill, fill);
    button->setTextColors(textColor, textColor);
    return button;
}

} // namespace

// Must run before the other methods here, which use these controls without checking that they
// exist.
void ExportPanel::buildRunControls(QWidget* parent, QVBoxLayout* layout) {
    auto* outputRow = new QHBoxLayout;
    outputRow->setSpacing(6);
    outputLine = new QLineEdit(parent);
    outputLine->setObjectName(QStringLiteral("output"));
    outputLine->setFont(theme::monoFont(12, 500));
    // The cards export writes the container the name's suffix says: the box shows which.
    connect(outputLine, &QLineEdit::textChanged, this, [this](const QString& path) {
        // textChanged also fires for setOutputPath(), so a path set by code clears the last result
        // just as typing does.
        clearStatus();
        // Lower case makes "Hair.GLB" count as glb. With any other suffix, such as a half-typed
        // one, the box keeps its state.
        const QString suffix = QFileInfo(path.trimmed()).suffix().toLower();
        if (target != cardsExportTarget || (suffix != u"glb" && suffix != u"gltf"))
            return;
        // The box is following the path here; its own signals would make this look like a choice
        // by the user.
        const QSignalBlocker quiet(binaryGlbBox);
        binaryGlbBox->setChecked(suffix == u"glb");
    });
    auto* browse = exportRunButton(parent, QStringLiteral("browse"), tr("..."), 28, 9, 10,
                                   theme::washLight(), theme::text());
    browse->setToolTip(tr("Choose the output file"));
    connect(browse, &RoundButton::clicked, this, &ExportPanel::browseRequested);
    outputRow->addWidget(outputLine, 1);
    outputRow->addWidget(browse);
    layout->addLayout(outputRow);

    const QColor ink = theme::accentText(theme::ink());
    exportButton = exportRunButton(parent, QStringLiteral("export"), tr("Export"), 38, 13, 16,
                                   theme::accent(theme::emerald()), ink);
    exportButton->setFontSize(14);
    exportButton->setIcon(QStringLiteral(":/velloran/icons/ui_export.svg"), 16);
    exportButton->setIconColors(ink, ink);
    // One button serves both purposes, and the flag is read at the moment of the click.
    connect(exportButton, &RoundButton::clicked, this, [this] {
        if (exporting)
            emit cancelRequested();
        else
            emit exportRequested();
    });
    layout->addWidget(exportButton);

    progressBar = new ProgressBar(parent);
    progressBar->setObjectName(QStringLiteral("progress"));
    progressBar->hide();
    layout->addWidget(progressBar);

    statusLine = new QLabel(parent);
    statusLine->setObjectName(QStringLiteral("status"));
    statusLine->setWordWrap(true);
    statusLine->setFont(theme::uiFont(12, 500));
    statusLine->setStyleSheet(detail::colorStyle(theme::textDim()));
    layout->addWidget(statusLine);

    auto* saveRow = new QHBoxLayout;
    saveRow->setSpacing(8);
    auto* save = exportRunButton(parent, QStringLiteral("save"), tr("Save"), 32, 11, 12,
                                 theme::washLight(), theme::text());
    save->setDimText(tr("Ctrl+S"));
    connect(save, &RoundButton::clicked, this, &ExportPanel::saveRequested);
    auto* saveAs = exportRunButton(parent, QStringLiteral("saveAs"), tr("Save as..."), 32, 11, 12,
                                   theme::washLight(), theme::text());
    saveAs->setDimText(tr("Ctrl+Shift+S"));
    connect(saveAs, &RoundButton::clicked, this, &ExportPanel::saveAsRequested);
    saveRow->addWidget(save);
    saveRow->addWidget(saveAs);
    saveRow->addStretch();
    layout->addLayout(saveRow);
}

QString ExportPanel::outputPath() const { return outputLine->text().trimmed(); }

void ExportPanel::setOutputPath(const QString& path) { outputLine->setText(path); }

QString ExportPanel::fileExtension() const {
    return exportFileExtension(target, binaryGlbBox->isChecked());
}

void ExportPanel::syncDocument(bool hasGroom, double frame, bool animated, double firstFrame,
                               double lastFrame, const QString& groomPath) {
    currentFrame = frame;
    // The range counts only when its box is both enabled and checked; the same test at the end
    // tells whether this sync changed it.
    const bool rangeBefore = rangeBox->isEnabled() && rangeBox->isChecked();
    {
        // The section rule below runs once for the whole sync.
        const QSignalBlocker blocker(rangeBox);
        // A groom without animation loses the check mark, while a missing groom by itself only
        // disables the box.
        rangeBox->setEnabled(hasGroom && animated);
        if (!animated)
            rangeBox->setChecked(false);
    }
    // Rounding keeps a frame such as 23.9 from becoming 23, as a plain cast would make it.
    firstFrameBox->setValue(int(std::lround(firstFrame)));
    lastFrameBox->setValue(int(std::lround(lastFrame)));
    exportButton->setEnabled(hasGroom);

    // A path is proposed only when the groom's path has changed, so one typed by the user survives
    // the syncs of playback.
    if (groomPath != syncedPath) {
        syncedPath = groomPath;
        const QFileInfo groomFile(groomPath);
        const QString name = groomPath.isEmpty() ? QString() : groomFile.completeBaseName();
        // A groom saved under the same base name in another folder keeps the current output path.
        // Closing the groom empties groomName but leaves the path, so opening it again proposes a
        // path anew.
        if (name != groomName) {
            groomName = name;
            if (!name.isEmpty())
                setOutputPath(
                    exportOutputName(groomFile.path(), name, target, binaryGlbBox->isChecked()));
        }
    }
    // Playback syncs every frame shown: the section rule (and its size fit) runs only when the
    // range it reads changed.
    if ((rangeBox->isEnabled() && rangeBox->isChecked()) != rangeBefore)
        refreshSections();
}

void ExportPanel::styleExportButton() {
    if (exporting) {
        exportButton->setText(tr("Cancel"));
        exportButton->setFill(theme::washLight(), theme::washLight());
        exportButton->setTextColors(theme::text(), theme::text());
    } else {
        const QColor fill = theme::accent(theme::emerald());
        const QColor ink = theme::accentText(theme::ink());
        exportButton->setText(tr("Export"));
        exportButton->setFill(fill, fill);
        exportButton->setTextColors(ink, ink);
    }
}

void ExportPanel::setBusy(bool busy) {
    // Only the start clears the line, so a result set before setBusy(false) stays readable.
    // Clearing also takes the error colour off, which the progress text would otherwise inherit.
    if (busy)
        clearStatus();
    // The flag has to change first, as styleExportButton() reads it.
    exporting = busy;
    styleExportButton();
    progressBar->setVisible(busy);
    // The format is locked during a run, since setProgress() words its text by the current target.
    for (RoundButton* button : formatButtons)
        button->setEnabled(!busy);
    // The bar would otherwise start where the last run left it.
    if (busy)
        progressBar->setFraction(0.0);
    // The bar comes and goes below the button: the panel grows and shrinks with it.
    fitToContents();
}

void ExportPanel::setProgress(uint64_t done, uint64_t total) {
    progressBar->setFraction(progressFraction(done, total));
    // Progress can show the bar outside an export too; a later call with done at 0 hides it again.
    const bool shown = exporting || done != 0;
    // isVisibleTo() answers for the bar within the panel. isVisible() would be false whenever the
    // panel itself is off screen, and every call would then fit the panel again.
    if (progressBar->isVisibleTo(this) != shown) {
        progressBar->setVisible(shown);
        fitToContents();
    }
    // Outside an export the line may hold a result, which progress must not overwrite.
    if (!exporting)
        return;
    // The cards and maps write one frame, baked in bands: their share says more.
    if (target == cardsExportTarget || target == mapsExportTarget)
        statusLine->setText(tr("Baking maps... %1%").arg(progressPercent(done, total)));
    else
        statusLine->setText(tr("Frame %1 of %2...").arg(done).arg(total));
    // Only a line that comes or wraps moves the controls below it.
    if (statusLine->heightForWidth(statusLine->width()) != statusLine->height())
        fitToContents();
}

void ExportPanel::setStatus(const QString& text, bool error) {
    // Only text set here counts as a status. Progress text is written to the label directly, so
    // editing the output path during a run does not wipe it.
    statusShown = !text.isEmpty();
    statusLine->setText(text);
    statusLine->setStyleSheet(detail::colorStyle(error ? theme::errorColor() : theme::textDim()));
    fitToContents();
}

// The check spares a restyle and a new size fit at each keystroke in the output line when there is
// nothing to clear.
void ExportPanel::clearStatus() {
    if (statusShown)
        setStatus(QString(), false);
}

} // namespace velloran::app
