/*
 * Checks the style sheet text built for the current theme, and that Qt accepts it. styleSheet()
 * takes no theme argument, so a test that needs a certain theme puts a ScopedTheme in place before
 * calling it. borderBlock and ruleOf cut pieces out of the sheet for exact comparison, and the
 * last test applies each whole sheet to real widgets while collecting Qt's messages.
 */
#include "themeFixtures.h"

#include "app/ui/styleSheet.h"

#include <QImageReader>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace velloran::app::theme {
namespace {

// Must match the sheet letter for letter, including spaces and the order of selectors, because
// borderBlock searches for it as plain text.
const QString borderBlockStart = QStringLiteral(
    "QPushButton, QTreeWidget, QListWidget, QAbstractSpinBox, QLineEdit, QComboBox {");

// The rules appended in themes that are not glass, or empty.
QString borderBlock(const QString& sheet) {
    // The block runs from this marker to the end of the sheet, so the checks on it also see the
    // hover and later rules.
    const qsizetype start = sheet.indexOf(borderBlockStart);
    return start < 0 ? QString() : sheet.mid(start);
}

QString ruleOf(const QString& sheet, const QString& selector) {
    // The newline and the " {" pin down the whole selector: "QMenu::item" does not find the rule
    // of "QMenu::item:selected". A rule on the very first line is not found.
    const qsizetype start = sheet.indexOf(u'\n' + selector + QStringLiteral(" {"));
    // start is the position of the newline, so the length includes the closing brace: with the
    // newline at 10 and the brace at 50, the 40 characters from 11 to 50 are returned.
    return start < 0 ? QString() : sheet.mid(start + 1, sheet.indexOf(u'}', start) - start);
}

TEST(styleSheetTest, EveryPlaceholderIsReplacedInEveryTheme) {
    const QRegularExpression placeholder(QStringLiteral("@[A-Za-z]+@"));
    for (const QString& theme : builtInThemes) {
        const ScopedTheme current(theme);
        const QString sheet = styleSheet();
        EXPECT_FALSE(placeholder.match(sheet).hasMatch())
            << theme.toStdString() << ": " << placeholder.match(sheet).captured().toStdString();
        // The hash sign shows that the first colour was filled in as a hex value.
        EXPECT_TRUE(sheet.startsWith(QStringLiteral("QWidget { color: #")));
    }
}

// Qt draws nothing, silently, for an image it cannot open: the arrows of number and choice
// boxes would vanish.
TEST(styleSheetTest, EveryImageTheSheetNamesOpens) {
    // Captures what stands between the brackets and opens it as a file name, so the sheet must
    // write its paths without quotes.
    const QRegularExpression url(QStringLiteral("url\\(([^)]+)\\)"));
    const QString sheet = styleSheet();
    qsizetype images = 0;
    for (const QRegularExpressionMatch& match : url.globalMatch(sheet)) {
        ++images;
        QImageReader reader(match.captured(1));
        EXPECT_FALSE(reader.read().isNull()) << match.captured(1).toStdString();
    }
    // Without the count the test would pass on a sheet in which the pattern matches nothing.
    EXPECT_EQ(images, 3);
}

TEST(styleSheetTest, OnlyThemesThatAreNotGlassDrawBorders) {
    for (const QString& theme : builtInThemes) {
        const ScopedTheme current(theme);
        // Two truth values are compared: the block must be empty for each theme except charcoal,
        // and must be present for charcoal.
        EXPECT_EQ(borderBlock(styleSheet()).isEmpty(), theme != QStringLiteral("charcoal"))
            << theme.toStdString();
    }
    const ScopedTheme charcoal(QStringLiteral("charcoal"));
    const QString block = borderBlock(styleSheet());
    EXPECT_TRUE(
        block.startsWith(borderBlockStart + QStringLiteral(" border: 1px solid #2e2e2e; }")))
        << block.toStdString();
    EXPECT_TRUE(block.contains(QStringLiteral("QPushButton:hover { border-color: #333333; }")));
    EXPECT_TRUE(block.contains(QStringLiteral("border-color: #f5f5f5; }")));
}

TEST(styleSheetTest, TheSliderIsTheAccentInGlassThemesAndMutedTextOtherwise) {
    const struct {
        const char* theme;
        const char* slider;
    } cases[] = {{"playful", "#2f7bf6"},
                 {"charcoal", "#a3a3a3"},
                 {"polar", "#3619cc"},
                 {"studio", "#4f86b0"}};
    for (const auto& c : cases) {
        const ScopedTheme current(QString::fromLatin1(c.theme));
        // The whole rule is compared, so a change to the radius or the spacing fails here as well
        // as a change of colour.
        EXPECT_EQ(
            ruleOf(styleSheet(), QStringLiteral("QSlider::sub-page:horizontal")),
            QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 4px; }")
                .arg(QLatin1StringView(c.slider)))
            << c.theme;
    }
}

TEST(styleSheetTest, SelectionsFallBackToTheAccent) {
    const ScopedTheme playful(QStringLiteral("playful")); // no selection colours
    const QString sheet = styleSheet();
    EXPECT_EQ(ruleOf(sheet, QStringLiteral("QMenu::item:selected")),
              QStringLiteral("QMenu::item:selected { background: #2f7bf6; color: #ffffff; }"));
    // Takes over while playful is still in scope. The sheet for playful was already fetched above,
    // and C++ destroys this object first, so the themes are undone in reverse order.
    const ScopedTheme charcoal(QStringLiteral("charcoal"));
    EXPECT_EQ(ruleOf(styleSheet(), QStringLiteral("QMenu::item:selected")),
              QStringLiteral("QMenu::item:selected { background: #383838; color: #f5f5f5; }"));
}

TEST_F(TestThemesTest, UnresolvedColoursAreBlackAndAMissingEdgeIsTransparent) {
    {
        // Each theme lives in its own block and ends before the next one begins.
        const ScopedTheme bare(QStringLiteral("bare")); // glass, no colours
        const QString sheet = styleSheet();
        EXPECT_EQ(ruleOf(sheet, QStringLiteral("QCheckBox::indicator:checked")),
                  QStringLiteral("QCheckBox::indicator:checked { background: #000000; "
                                 "border-color: #000000; }"));
        EXPECT_TRUE(borderBlock(sheet).isEmpty());
    }
    {
        const ScopedTheme edgeless(QStringLiteral("edgeless")); // not glass, no edge colours
        // A missing edge colour differs from other missing colours: it becomes the word
        // transparent and not #000000, so no black frame appears.
        const QString block = borderBlock(styleSheet());
        EXPECT_TRUE(block.startsWith(borderBlockStart +
                                     QStringLiteral(" border: 1px solid transparent; }")))
            << block.toStdString();
    }
    {
        const ScopedTheme flat(QStringLiteral("flat")); // not glass, playful's border
        EXPECT_TRUE(borderBlock(styleSheet()).contains(QStringLiteral("solid #2e3137;")));
    }
}

// Qt takes a plain function as message handler, which cannot capture local variables, so the
// collected texts live at namespace level. Messages can come from any thread, hence the lock.
std::mutex styleWarningsMutex;
std::vector<QString> styleWarnings;

void collectStyleWarnings(QtMsgType, const QMessageLogContext&, const QString& text) {
    std::lock_guard lock(styleWarningsMutex);
    styleWarnings.push_back(text);
}

TEST(styleSheetTest, QtParsesTheSheetOfEveryTheme) {
    for (const QString& theme : builtInThemes) {
        const ScopedTheme current(theme);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QPushButton(QStringLiteral("Button")));
        layout->addWidget(new QLineEdit());
        layout->addWidget(new QSlider(Qt::Horizontal));
        // Emptied for each theme, and the widgets are built before the handler goes in, so only
        // messages from applying this sheet are collected.
        styleWarnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(collectStyleWarnings);
        window.setStyleSheet(styleSheet());
        window.ensurePolished();
        // Polishing the window does not reach its children, and each kind of control has rules of
        // its own to resolve.
        for (QWidget* child : window.findChildren<QWidget*>())
            child->ensurePolished();
        // The previous handler returns before the result is checked, so later messages go their
        // usual way.
        qInstallMessageHandler(previous);
        // The streamed text is evaluated only on failure, when the list has at least one entry, so
        // front() is never called on an empty list.
        EXPECT_TRUE(styleWarnings.empty())
            << theme.toStdString() << ": " << styleWarnings.front().toStdString();
    }
}

} // namespace
} // namespace velloran::app::theme
