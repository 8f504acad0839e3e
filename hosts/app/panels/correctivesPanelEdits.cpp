/*
 * Carries out the panel's edits of corrective layers. Each one goes through editLayers(), which
 * parses the document's corrective section, lets a callback change the parsed layers and writes
 * them back as text; a callback refuses by throwing. Edits made in the tree take a detour:
 * rowChanged() queues them and commitRowEdit() applies them once Qt has left the item.
 */
#include "app/panels/CorrectivesPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/freeLayerName.h"
#include "app/panels/nearestFrame.h"

#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <stdexcept>

namespace velloran::app {

namespace {

// The reference points into the given correctives, so it is good only until layers are added or
// removed.
CorrectiveLayer& layerNamed(Correctives& correctives, const std::string& name) {
    CorrectiveLayer* layer = correctives.find(name);
    if (!layer)
        throw std::invalid_argument("no layer named " + name);
    return *layer;
}

} // namespace

// The label names the edit in the document and also completes the failure message, as in "Cannot
// remove corrective: ...". False means nothing was refreshed and edited() was not emitted.
bool CorrectivesPanel::editLayers(const std::string& label,
                                  const std::function<void(Correctives&)>& change) {
    if (!document)
        return false;
    const std::string failure =
        document->editSection(label, StrokeSection::correctiveData, [&](std::string& text) {
            // The change works on a parsed copy and the text is assigned last, so a change that
            // throws leaves the section's text as it was.
            Correctives correctives = Correctives::fromJson(text);
            change(correctives);
            // No layer left is no section, not an empty list.
            text = correctives.layers.empty() ? std::string() : Correctives::toJson(correctives);
        });
    if (!failure.empty()) {
        emit message(tr("Cannot %1: %2")
                         .arg(QString::fromStdString(label), QString::fromStdString(failure)));
        return false;
    }
    // The panel is brought up to date before edited() goes out, so listeners find it showing the
    // new layers.
    refresh();
    emit edited();
    return true;
}

bool CorrectivesPanel::addLayer(bool everyFrame, double fadeFrames) {
    if (!document)
        return false;
    const double time = document->currentTime;
    const double fps = document->frameRate();
    // Layers store fades in seconds: 12 frames at 24 fps are 0.5. Zero or less means no fade.
    const double fadeSeconds = fadeFrames > 0.0 ? fadeFrames / fps : 0.0;
    // At 2 s and 24 fps the proposed name is "shot48".
    const std::string shot = "shot" + std::to_string(nearestFrame(time, fps));
    std::string added;
    const bool done = editLayers("add corrective", [&](Correctives& correctives) {
        CorrectiveLayer layer;
        // Numbered from the first: a layer named "layer" reads as no name in the panel's words.
        layer.name =
            everyFrame ? numberedLayerName(correctives, "layer") : freeLayerName(correctives, shot);
        layer.time = time;
        layer.holdBefore = layer.holdAfter = everyFrame;
        // A layer for every frame takes half-second fades and ignores fadeFrames.
        layer.fadeIn = layer.fadeOut = everyFrame ? 0.5 : fadeSeconds;
        // The name depends on the layers already there, so it is known only inside the edit; it is
        // copied out before the layer is moved away.
        added = layer.name;
        correctives.layers.push_back(std::move(layer));
    });
    if (done)
        setTargetLayer(added);
    return done;
}

bool CorrectivesPanel::removeLayer(const std::string& name) {
    if (name.empty())
        return false;
    return editLayers("remove corrective", [&](Correctives& correctives) {
        const auto layer =
            std::find_if(correctives.layers.begin(), correctives.layers.end(),
                         [&](const CorrectiveLayer& candidate) { return candidate.name == name; });
        // Erasing end() would be undefined, so an unknown name has to stop here.
        if (layer == correctives.layers.end())
            throw std::invalid_argument("no layer named " + name);
        correctives.layers.erase(layer);
    });
}

bool CorrectivesPanel::renameLayer(const std::string& oldName, const std::string& newName) {
    if (oldName.empty() || newName.empty() || oldName == newName)
        return false;
    // This is noted before the edit, because editLayers() refreshes the panel when the old name is
    // already gone.
    const bool wasTarget = oldName == targetLayerName;
    const bool done = editLayers("rename corrective", [&](Correctives& correctives) {
        // Layers are looked up by name throughout, so two must not share one.
        if (correctives.find(newName))
            throw std::invalid_argument("a layer named " + newName + " exists");
        layerNamed(correctives, oldName).name = newName;
    });
    if (done && wasTarget)
        setTargetLayer(newName);
    return done;
}

bool CorrectivesPanel::setLayerEnabled(const std::string& name, bool on) {
    if (name.empty())
        return false;
    return editLayers(on ? "corrective on" : "corrective off", [&](Correctives& correctives) {
        layerNamed(correctives, name).enabled = on;
    });
}

bool CorrectivesPanel::setLayerWeight(const std::string& name, float weight) {
    if (name.empty())
        return false;
    return editLayers("corrective weight", [&](Correctives& correctives) {
        // A weight of 1.3 is stored as 1.
        layerNamed(correctives, name).weight = std::clamp(weight, 0.0f, 1.0f);
    });
}

void CorrectivesPanel::rowChanged(QTreeWidgetItem* item, int column) {
    // Changes made by code under syncing are not edits, and only column 0 holds the name and the
    // check box.
    if (syncing || !item || column != 0)
        return;
    // Qt is still inside the item's setData: the edit's refresh would free it under Qt's feet.
    const QString name = item->data(0, Qt::UserRole).toString();
    const QString text = item->text(0);
    const bool checked = item->checkState(0) == Qt::Checked;
    // The edit is dropped if documentChanges has moved on before the timer fires, so it cannot
    // land on a layer that merely has the same name. With the panel as context, the timer also
    // does nothing once the panel is destroyed.
    QTimer::singleShot(0, this, [this, name, text, checked, queuedUnder = documentChanges] {
        if (queuedUnder == documentChanges)
            commitRowEdit(name, text, checked);
    });
}

void CorrectivesPanel::commitRowEdit(const QString& name, const QString& text, bool checked) {
    std::string layer = name.toStdString();
    if (text != name) {
        if (renameLayer(layer, text.toStdString())) {
            layer = text.toStdString();
        } else {
            // The refused text is still in the tree, so the row is found by the name stored in its
            // user data and its text is put back. syncing keeps that from being queued as another
            // edit.
            for (int i = 0; i < layerTree->topLevelItemCount(); ++i) {
                QTreeWidgetItem* row = layerTree->topLevelItem(i);
                if (row->data(0, Qt::UserRole).toString() == name) {
                    syncing = true;
                    row->setText(0, name);
                    syncing = false;
                    break;
                }
            }
        }
    }
    // This comes after the rename because the layer may now answer only to its new name; after a
    // refused rename the old one is used.
    setLayerEnabled(layer, checked);
}

} // namespace velloran::app
