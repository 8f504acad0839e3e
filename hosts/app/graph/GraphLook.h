#pragma once

#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QColor>
#include <QFont>

namespace velloran::app {

// The current theme's colours, radius and fonts that the graph is painted with, read when made.
// Kept pictures of the graph were drawn with one look and are drawn afresh under another.
struct GraphLook {
    QColor background = theme::background();
    QColor sheetFill = theme::sheetFill();
    QColor text = theme::text();
    QColor textSoft = theme::textSoft();
    QColor textDim = theme::textDim();
    QColor textMuted = theme::textMuted();
    QColor blueLight = theme::blueLight();
    QColor onBlueLight = theme::readableText(blueLight);
    QColor errorText = theme::errorColor();
    QColor nodeBody = theme::nodeBody();
    QColor nodeBorder = theme::nodeBorder();
    QColor selected = theme::nodeSelected();
    QColor note = theme::graphNote();
    QColor onNote = theme::readableText(note);
    QColor error = theme::graphError();
    QColor onError = theme::readableText(error);
    double radius = theme::nodeCornerRadius();
    bool tinted = theme::tintedHeaders();
    bool drawBorder = nodeBorder.isValid() && nodeBorder != nodeBody;
    QFont title = theme::uiFont(13, 800);
    QFont time = theme::monoFont(9, 500);
    QFont badge = theme::uiFont(10, 800);
    QFont small = theme::uiFont(10, 600);
    QFont port = theme::uiFont(11, 600);
    QFont updateMark = theme::uiFont(10, 900);
    QFont messageBadge = theme::uiFont(12, 900);
    QFont backdropTitle = theme::uiFont(14, 800);
    QFont wireMessage = theme::uiFont(12, 700);

    bool operator==(const GraphLook&) const = default;
};

} // namespace velloran::app
