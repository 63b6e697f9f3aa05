/*
 * Shows the change journal's lines in a list and hands Revert and Copy to a ChangesController,
 * which drives the window back through the ChangesView overrides. The window keeps no journal data
 * of its own beyond the list's text and m_marked, the rows now drawn as not in the EEPROM. A row
 * is a line's place in the list, the oldest at 0, so the row numbers hold only while lines are
 * appended at the end or replaced as a whole.
 */
#include "ui/journal/changes_window.h"

#include <QBrush>
#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "link/translation.h"
#include "ui/toolkit/mdi_frame.h"

namespace veltrane::ui::journal {

ChangesWindow::ChangesWindow(UiContext ctx, parameters::ChangeJournal& journal, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Changes"));
    setWindowTitle(changesCaption());

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("ChangeList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_revert = new QPushButton(link::translated("ui_journal", "&Revert"), this);
    m_revert->setObjectName(QStringLiteral("Revert"));
    m_revert->setToolTip(link::translated(
        "ui_journal",
        "Writes back the values read at connect; not committed to EEPROM: Save To Drive commits"));
    m_copy = new QPushButton(link::translated("ui_journal", "Co&py"), this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    m_close = new QPushButton(link::translated("ui_journal", "&Close"), this);
    m_close->setObjectName(QStringLiteral("Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_revert);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);

    // Built after the widgets, because a call the controller makes through the view uses m_list or
    // m_revert. The cast stands here because ChangesView is a private base, which make_unique
    // could not convert to by itself.
    m_controller =
        std::make_unique<ChangesController>(ctx, journal, static_cast<ChangesView&>(*this));
    connect(m_revert, &QPushButton::clicked, this, [this] { m_controller->Revert(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_controller->Copy(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeFrameOf(this); });
}

ChangesWindow::~ChangesWindow() = default;

void ChangesWindow::showLines(const QStringList& lines) {
    m_list->clear();
    // The old row numbers mean nothing for the new lines, which start unmarked.
    m_marked.clear();
    m_list->addItems(lines);
    m_list->scrollToBottom();
}

void ChangesWindow::appendLines(const QStringList& lines) {
    m_list->addItems(lines);
    m_list->scrollToBottom();
}

void ChangesWindow::setMarked(const std::vector<std::size_t>& rows) {
    // A line not in the EEPROM: bold and dark red, with a tip that says why.
    const auto mark = [this](std::size_t row, bool on) {
        QListWidgetItem* item = m_list->item(static_cast<int>(row));
        // A row past the end of the list has no item and is skipped.
        if (item == nullptr) return;
        QFont font = item->font();
        font.setBold(on);
        item->setFont(font);
        // An empty brush drops the row's own colour, so the list draws it in its normal text
        // colour again.
        item->setForeground(on ? QBrush(kNotInEepromColour) : QBrush());
        item->setToolTip(on ? link::translated("ui_journal",
                                               "Not in the drive's EEPROM: lost at power-off "
                                               "unless committed (Save To Drive)")
                            : QString());
    };
    // Old marks come off before new ones go on, so a row in both sets ends marked. With {1, 3}
    // marked and {3, 4} asked for, 1 and 3 are cleared, then 3 and 4 are set; in the other order 3
    // would end plain.
    for (std::size_t row : m_marked) mark(row, false);
    for (std::size_t row : rows) mark(row, true);
    m_marked = rows;
}

void ChangesWindow::setRevertEnabled(bool enabled) {
    m_revert->setEnabled(enabled);
}

void ChangesWindow::copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace veltrane::ui::journal
