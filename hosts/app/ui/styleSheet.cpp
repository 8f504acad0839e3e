/*
 * Turns a fixed style sheet template into one in the current theme's colours by plain text
 * replacement. styleSheet() copies the template, appends the border rules when the theme is not
 * glass, looks up one colour per placeholder and puts it in throughout the text. The border rules
 * carry placeholders of their own, so they have to be in the text before the replacement starts.
 * Nothing is kept between calls: the string holds the colours of the moment, and after a theme
 * change a new one has to be asked for.
 */
#include "app/ui/styleSheet.h"

#include "app/ui/detail/validOr.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeLookup.h"

#include <utility>

namespace velloran::app::theme {
namespace {

// Placeholders "@name@" stand for theme colours; "white a" fills are fixed.
constexpr char styleSheetTemplate[] =
    R"(QWidget { color: @text@; font-family: "Figtree", "Velloran Symbols"; font-size: 13px; background: transparent; }
QToolTip { color: @text@; background: @panel@; border: 1px solid @hover@; border-radius: 6px; padding: 4px 8px; }
QMenu { background: @panel@; border: 1px solid @hover@; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 6px 28px 6px 12px; border-radius: 6px; }
QMenu::item:selected { background: @selection@; color: @selectionText@; }
QMenu::item:disabled { color: @muted@; }
QMenu::separator { height: 1px; background: @hover@; margin: 4px 8px; }
QGroupBox { border: 1px solid rgba(255, 255, 255, 0.10); border-radius: 12px; margin-top: 14px; padding: 8px 4px 4px 4px; font-weight: 700; }
QGroupBox::title { subcontrol-origin: margin; left: 10px; padding: 0 4px; color: @dim@; }
QLabel { color: @soft@; }
QAbstractSpinBox, QLineEdit, QComboBox { background: rgba(255, 255, 255, 0.08); border: 1px solid transparent; border-radius: 8px; padding: 3px 6px; min-height: 20px; selection-background-color: @selection@; selection-color: @selectionText@; }
QAbstractSpinBox:focus, QLineEdit:focus, QComboBox:focus { border: 1px solid @accent@; }
QAbstractSpinBox:disabled, QLineEdit:disabled, QComboBox:disabled { color: @muted@; }
QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { width: 14px; border: none; background: transparent; }
QAbstractSpinBox::up-arrow { image: url(:/velloran/style/arrow_up.svg); width: 12px; height: 12px; }
QAbstractSpinBox::down-arrow { image: url(:/velloran/style/arrow_down.svg); width: 12px; height: 12px; }
QComboBox::drop-down { border: none; width: 18px; }
QComboBox::down-arrow { image: url(:/velloran/style/arrow_down.svg); width: 14px; height: 14px; margin-right: 4px; }
QComboBox QAbstractItemView { background: @panel@; border: 1px solid @hover@; border-radius: 8px; padding: 4px; selection-background-color: @selection@; selection-color: @selectionText@; outline: none; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 16px; height: 16px; border-radius: 5px; background: rgba(255, 255, 255, 0.10); border: 1px solid rgba(255, 255, 255, 0.14); }
QCheckBox::indicator:checked { background: @accent@; border-color: @accent@; }
QCheckBox::indicator:disabled { background: rgba(255, 255, 255, 0.05); }
QPushButton { background: rgba(255, 255, 255, 0.08); border: none; border-radius: 10px; padding: 6px 12px; min-height: 18px; font-weight: 600; }
QPushButton:hover { background: rgba(255, 255, 255, 0.14); }
QPushButton:pressed { background: @accent@; color: @accentText@; }
QPushButton:disabled { color: @muted@; background: rgba(255, 255, 255, 0.04); }
QSlider::groove:horizontal { height: 8px; border-radius: 4px; background: rgba(255, 255, 255, 0.12); }
QSlider::sub-page:horizontal { background: @slider@; border-radius: 4px; }
QSlider::handle:horizontal { width: 16px; height: 16px; margin: -4px 0; border-radius: 8px; background: @text@; }
QScrollArea { border: none; }
QScrollBar:vertical { width: 8px; background: transparent; margin: 0; }
QScrollBar:horizontal { height: 8px; background: transparent; margin: 0; }
QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.18); border-radius: 4px; min-height: 24px; }
QScrollBar::handle:horizontal { background: rgba(255, 255, 255, 0.18); border-radius: 4px; min-width: 24px; }
QScrollBar::handle:vertical:hover { background: rgba(255, 255, 255, 0.30); }
QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }
QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal { width: 0; }
QTreeWidget, QListWidget { background: rgba(255, 255, 255, 0.05); border: none; border-radius: 10px; padding: 4px; outline: none; alternate-background-color: transparent; }
QTreeWidget::item, QListWidget::item { padding: 3px; border-radius: 6px; }
QTreeWidget::item:selected, QListWidget::item:selected { background: @selection@; color: @selectionText@; }
QTreeWidget::item:hover, QListWidget::item:hover { background: rgba(255, 255, 255, 0.08); }
QHeaderView::section { background: transparent; color: @muted@; border: none; padding: 2px 4px; font-weight: 600; }
QTreeWidget::indicator { width: 14px; height: 14px; border-radius: 4px; background: rgba(255, 255, 255, 0.10); }
QTreeWidget::indicator:checked { background: @emerald@; }
QTreeView::branch { background: transparent; }
)";

// Themes that are not glass draw the edges of buttons, lists and fields.
constexpr char borderRules[] =
    R"(QPushButton, QTreeWidget, QListWidget, QAbstractSpinBox, QLineEdit, QComboBox { border: 1px solid @edge@; }
QPushButton:hover { border-color: @hover@; }
QAbstractSpinBox:focus, QLineEdit:focus, QComboBox:focus { border-color: @accent@; }
)";

// "#rrggbb"; black for an invalid colour.
QString colourName(const QColor& colour) {
    // HexRgb leaves out the alpha, so a translucent colour turns opaque in the sheet: QColor(255,
    // 0, 0, 128) gives "#ff0000". The fallback keeps the rule well formed when a theme lookup
    // yields no colour.
    return colour.isValid() ? colour.name(QColor::HexRgb) : QStringLiteral("#000000");
}

} // namespace

// Each placeholder used in either text needs a row in the table below; without one it would stay
// in the sheet as "@name@", which is no colour. The reverse does no harm: a row whose placeholder
// is absent replaces nothing, as "@edge@" does in a glass theme.
QString styleSheet() {
    // Used twice: it decides on the border rules, and it makes the filled part of a slider the
    // accent colour in glass themes and the muted text colour in the others.
    const bool glassTheme = glass();
    // A new copy for each call, so the template keeps its placeholders for the next one. The text
    // has to stay plain ASCII: fromLatin1 would turn a multi-byte UTF-8 character into several
    // wrong ones.
    QString sheet = QString::fromLatin1(styleSheetTemplate);
    // Added at the end because the later of two equally specific rules wins: the 1 px border for
    // QPushButton then overrides the template's "border: none". The hover rule sets only a border
    // colour and relies on the width given here.
    if (!glassTheme)
        sheet += QLatin1StringView(borderRules);
    // Invalid when the theme has no outline. "@edge@" then becomes "transparent" and not
    // colourName's black, so the border keeps its 1 px of space without being seen.
    const QColor outline = panelOutline();
    // In this order: "@accent@" after "@accentText@", "@selection@" after "@selectionText@".
    const std::pair<QLatin1StringView, QString> placeholders[] = {
        {QLatin1StringView("@accentText@"), colourName(uiColor("accentText"))},
        {QLatin1StringView("@accent@"), colourName(uiColor("accent"))},
        {QLatin1StringView("@selectionText@"),
         colourName(detail::validOr(uiColor("selectionText"), uiColor("accentText")))},
        {QLatin1StringView("@selection@"),
         colourName(detail::validOr(uiColor("selection"), uiColor("accent")))},
        {QLatin1StringView("@slider@"), colourName(glassTheme ? uiColor("accent") : textMuted())},
        {QLatin1StringView("@panel@"), colourName(uiColor("panel"))},
        {QLatin1StringView("@hover@"), colourName(uiColor("hover"))},
        {QLatin1StringView("@edge@"),
         outline.isValid() ? colourName(outline) : QStringLiteral("transparent")},
        {QLatin1StringView("@text@"), colourName(text())},
        {QLatin1StringView("@soft@"), colourName(textSoft())},
        {QLatin1StringView("@dim@"), colourName(textDim())},
        {QLatin1StringView("@muted@"), colourName(textMuted())},
        {QLatin1StringView("@emerald@"), colourName(emerald())},
    };
    // Each round replaces all occurrences of one placeholder, so a colour may be used in any
    // number of rules. With an accent of "#2ecc8f", "border-color: @accent@;" becomes
    // "border-color: #2ecc8f;". The inserted values contain no "@", so a later round cannot
    // mistake them for a placeholder.
    for (const auto& [placeholder, colour] : placeholders)
        sheet.replace(placeholder, colour, Qt::CaseSensitive);
    return sheet;
}

} // namespace velloran::app::theme
