/*
 * Finds the texts of a Qt window that did not go through translation. unmarkedTexts() hands a root
 * widget, its descendants and their actions to a Collector, which reads the texts that fit each
 * object's type and passes them through unmarkedPart(); whatever still holds letters there becomes
 * a line of the report. The result means something only for texts worded under the
 * pseudo-language, so a caller installs it before the window is made and puts the source language
 * back afterwards.
 */
#include "translations/marking.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QWidget>

#include "link/language.h"

namespace veltrane::testing {

namespace {

// Walks from the object up to its topmost parent, prepending, so the root comes first:
// "Window/Label1". An unnamed object shows as "?", which keeps the depth readable.
QString pathOf(const QObject* object) {
    QStringList names;
    for (const QObject* o = object; o != nullptr; o = o->parent())
        names.prepend(o->objectName().isEmpty() ? QStringLiteral("?") : o->objectName());
    return names.join(QLatin1Char('/'));
}

// The parents are searched too, so the inside of a "qt_" object is skipped with it. A button in a
// dialog button box is Qt's only if it is a standard one; for a button added with its own text
// standardButton() gives NoButton, and it stays in the check.
bool isQtsOwn(const QObject* object) {
    for (const QObject* o = object; o != nullptr; o = o->parent()) {
        if (o->objectName().startsWith(QLatin1String("qt_"))) return true;
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(object)) {
        if (const auto* box = qobject_cast<const QDialogButtonBox*>(button->parent()))
            return box->standardButton(const_cast<QAbstractButton*>(button)) !=
                   QDialogButtonBox::NoButton;
    }
    return false;
}

class Collector {
public:
    explicit Collector(const MarkingAllowance& allowed) : m_allowed(allowed) {}

    void check(const QObject* object, const char* what, const QString& text) {
        QString shown = text;
        // Rich text is judged as the user sees it; otherwise the "b" of a "<b>" tag would count as
        // an unmarked letter.
        if (Qt::mightBeRichText(shown)) shown = QTextDocumentFragment::fromHtml(shown).toPlainText();
        if (unmarkedPart(shown, m_allowed).isEmpty()) return;
        // The four values go into one arg() call, which fills all places in a single pass, so a
        // "%1" inside a reported text is left alone.
        m_found << QStringLiteral("%1 %2 %3: \"%4\"")
                       .arg(QString::fromLatin1(object->metaObject()->className()), pathOf(object),
                            QString::fromLatin1(what), text);
    }

    void widget(const QWidget* w) {
        if (isQtsOwn(w)) return;
        check(w, "windowTitle", w->windowTitle());
        check(w, "toolTip", w->toolTip());
        check(w, "statusTip", w->statusTip());
        check(w, "whatsThis", w->whatsThis());
        if (const auto* label = qobject_cast<const QLabel*>(w)) check(w, "text", label->text());
        if (const auto* button = qobject_cast<const QAbstractButton*>(w))
            check(w, "text", button->text());
        if (const auto* group = qobject_cast<const QGroupBox*>(w)) check(w, "title", group->title());
        if (const auto* menu = qobject_cast<const QMenu*>(w)) check(w, "title", menu->title());
        if (const auto* edit = qobject_cast<const QLineEdit*>(w))
            check(w, "placeholderText", edit->placeholderText());
        if (const auto* bar = qobject_cast<const QStatusBar*>(w))
            check(w, "currentMessage", bar->currentMessage());
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
            check(w, "specialValueText", spin->specialValueText());
        // Prefix and suffix are not part of QAbstractSpinBox, so each concrete type needs its own
        // cast. These tests are no else-chain: a QSpinBox also has to pass the one above.
        if (const auto* spin = qobject_cast<const QSpinBox*>(w)) {
            check(w, "prefix", spin->prefix());
            check(w, "suffix", spin->suffix());
        }
        if (const auto* spin = qobject_cast<const QDoubleSpinBox*>(w)) {
            check(w, "prefix", spin->prefix());
            check(w, "suffix", spin->suffix());
        }
        if (const auto* tabs = qobject_cast<const QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                check(w, "tabText", tabs->tabText(i));
                check(w, "tabToolTip", tabs->tabToolTip(i));
            }
        }
        if (const auto* combo = qobject_cast<const QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                check(w, "item", combo->itemText(i));
                check(w, "itemToolTip", combo->itemData(i, Qt::ToolTipRole).toString());
            }
        }
        if (const auto* view = qobject_cast<const QAbstractItemView*>(w)) {
            if (view->model() != nullptr) model(w, *view->model());
        }
    }

    // Headers are read outside the row loop, so an empty table still has its column titles
    // checked. Two columns and three rows make 19 checks: 4 for the columns, 3 for the rows and 12
    // for the cells. A role without data gives an empty string, which passes.
    void model(const QObject* view, const QAbstractItemModel& model) {
        for (int c = 0; c < model.columnCount(); ++c) {
            check(view, "horizontalHeader", model.headerData(c, Qt::Horizontal).toString());
            check(view, "headerToolTip", model.headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString());
        }
        for (int r = 0; r < model.rowCount(); ++r) {
            check(view, "verticalHeader", model.headerData(r, Qt::Vertical).toString());
            for (int c = 0; c < model.columnCount(); ++c) {
                const QModelIndex index = model.index(r, c);
                check(view, "cell", model.data(index).toString());
                check(view, "cellToolTip", model.data(index, Qt::ToolTipRole).toString());
            }
        }
    }

    void action(const QAction* a) {
        if (isQtsOwn(a) || a->isSeparator()) return;
        check(a, "text", a->text());
        // Without a tooltip of its own an action returns one made from its text, so one unmarked
        // text can be reported twice.
        check(a, "toolTip", a->toolTip());
        check(a, "statusTip", a->statusTip());
        check(a, "whatsThis", a->whatsThis());
    }

    QStringList found() const { return m_found; }

private:
    // Held by reference: the allowance must outlive the collector.
    const MarkingAllowance& m_allowed;
    QStringList m_found;
};

}  // namespace

MarkingAllowance portValues() {
    return {.texts = {},
            .patterns = {QRegularExpression(QStringLiteral("\\bCOM\\d+\\b")),
                         QRegularExpression(QStringLiteral("/dev/\\S+")),
                         QRegularExpression(QStringLiteral("\\b[a-z0-9+]+://\\S+")),
                         QRegularExpression(QStringLiteral("\\b\\d[NEOMS]\\d\\b"))}};
}

void installPseudoLanguage() {
    link::installTranslationFiles({QStringLiteral(VELTRANE_PSEUDO_QM)});
}

void installSourceLanguage() {
    link::installLanguage(QStringLiteral("en"));
}

QString unmarkedPart(const QString& text, const MarkingAllowance& allowed) {
    QString rest = text;
    // Innermost first: a marked text may hold another ("⟦Reconnect ⟦COM⟧1⟧").
    static const QRegularExpression marked(QStringLiteral("⟦[^⟦⟧]*⟧"));
    // Each match is at least two characters and becomes one blank, so an unchanged size means
    // nothing matched and the loop ends. "⟦Reconnect ⟦COM⟧1⟧" shrinks from 18 characters to 14,
    // then to 1, and the next pass changes nothing.
    for (qsizetype before = -1; before != rest.size();) {
        before = rest.size();
        rest.replace(marked, QStringLiteral(" "));
    }
    // Pieces are taken out in list order wherever they occur, even inside a word, so a caller with
    // overlapping texts must put the longer ones first.
    for (const QString& piece : allowed.texts) rest.replace(piece, QStringLiteral(" "));
    for (const QRegularExpression& pattern : allowed.patterns) rest.replace(pattern, QStringLiteral(" "));
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    if (!rest.contains(letter)) return {};
    return rest.simplified();
}

QStringList unmarkedTexts(const QWidget& root, const MarkingAllowance& allowed) {
    Collector collector(allowed);
    collector.widget(&root);
    // findChildren() leaves out the root, hence the separate call before it. Visibility is not
    // asked, so hidden widgets are read as well.
    for (const QWidget* w : root.findChildren<QWidget*>()) collector.widget(w);
    for (const QAction* a : root.findChildren<QAction*>()) collector.action(a);
    return collector.found();
}

}  // namespace veltrane::testing
