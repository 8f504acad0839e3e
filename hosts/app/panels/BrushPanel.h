#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;

namespace velloran {
struct BrushToolSettings;
}

namespace velloran::app {

class BrushSession;
class RampEditor;
class ValueSlider;

// The "Brush" side panel: every setting of the viewport's brush in three sections, edited in
// place on the bound brush session (no copy, no undo); only Unfreeze All goes through the
// document as an undoable guide edit. Every accepted user edit emits `settingsChanged`. A
// `refresh` copies the settings into the controls behind the `refreshing` flag, so it never
// writes a setting and never emits. Disabled while no brush session is bound.
class BrushPanel : public QWidget {
    Q_OBJECT

public:
    explicit BrushPanel(QWidget* parent = nullptr);
    ~BrushPanel() override;

    // Binds the session (not owned; null for none), enables the panel exactly when there is one
    // and refreshes.
    void setBrushSession(BrushSession* session);
    // Every control from the settings; nothing without a session.
    void refresh();
    // The Group chooser's groups, in the order given; the chosen group stays chosen when it is
    // still listed, else the chooser and the brush go back to "(by level)" without a signal.
    void setGroups(const std::vector<std::string>& names);

signals:
    void settingsChanged();
    // Unfreeze All failed: "Cannot unfreeze: " and the document's message.
    void message(const QString& text);

private:
    // The settings of the bound session; call only with one bound.
    BrushToolSettings& settings() const;
    // Whether a handler may write: a session is bound and no refresh runs.
    bool writable() const;

    QCheckBox* check(QGroupBox* box, const QString& label, std::function<bool()> get,
                     std::function<void(bool)> set, const QString& toolTip);
    ValueSlider* slider(QGroupBox* box, const QString& caption, double min, double max, double lo,
                        double hi, int decimals, std::function<double()> get,
                        std::function<void(double)> set, const QString& toolTip);
    // The check box switching a profile curve on, with its editor below, shown while checked.
    void curve(QGroupBox* box, const std::string& key, const char* defaultText,
               std::function<std::string()> get, std::function<void(const std::string&)> set);
    // Writes the row's curve (the editor's, or none while unchecked); a refused text is dropped.
    void applyCurve(const QCheckBox* box, const RampEditor* editor,
                    const std::function<void(const std::string&)>& set);

    void buildBrushSection(QGroupBox* box);
    void buildTargetsSection(QGroupBox* box);
    void buildPlacementSection(QGroupBox* box);
    void unfreezeAll();

    BrushSession* session = nullptr;
    bool refreshing = false;
    QSpinBox* levelSpin = nullptr;
    QComboBox* groupCombo = nullptr;
    QComboBox* symmetryCombo = nullptr;
    QLineEdit* attributeEdit = nullptr;
    QLineEdit* partNameEdit = nullptr;
    QComboBox* flowCombo = nullptr;
    std::vector<std::function<void()>> syncs;
};

} // namespace velloran::app
