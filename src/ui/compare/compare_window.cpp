#include "ui/compare/compare_window.h"

#include <QBrush>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "link/translation.h"
#include "ui/toolkit/mdi_frame.h"

namespace veltrane::ui::compare {

namespace {

// The boxes name a file "File..." until it is chosen.
QString sourceText(SetSource source) {
    return headingOf(source, link::translated("ui_compare", "File..."));
}

QComboBox* sourceBox(QWidget* parent, const QString& name) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (SetSource source : kSetSources) box->addItem(sourceText(source));
    return box;
}

enum Column { kRegister, kParameter, kUnit, kFirst, kSecond, kColumns };

}  // namespace

CompareWindow::CompareWindow(UiContext ctx, const parameters::ChangeJournal& journal,
                             FileDialogs& dialogs, std::function<bool()> readSet, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Compare"));
    setWindowTitle(compareCaption());

    m_firstBox = sourceBox(this, QStringLiteral("FirstSet"));
    m_secondBox = sourceBox(this, QStringLiteral("SecondSet"));
    auto* choices = new QGridLayout;
    const auto label = [this](const QString& text, QWidget* buddy) {
        auto* shown = new QLabel(text, this);
        shown->setBuddy(buddy);
        return shown;
    };
    choices->addWidget(label(link::translated("ui_compare", "&First set"), m_firstBox), 0, 0);
    choices->addWidget(m_firstBox, 0, 1);
    choices->addWidget(label(link::translated("ui_compare", "&Second set"), m_secondBox), 1, 0);
    choices->addWidget(m_secondBox, 1, 1);
    choices->setColumnStretch(1, 1);

    m_table = new QTableWidget(0, kColumns, this);
    m_table->setObjectName(QStringLiteral("CompareTable"));
    // Read-only: Tab goes on to the next control instead of from cell to cell.
    m_table->setTabKeyNavigation(false);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->verticalHeader()->setVisible(false);
    // Rows as tall as a line of text, so the whole set fits without scrolling.
    m_table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    m_table->horizontalHeader()->setSectionResizeMode(kParameter, QHeaderView::Stretch);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("CompareSummary"));

    m_readAgain = new QPushButton(link::translated("ui_compare", "&Read again"), this);
    m_readAgain->setObjectName(QStringLiteral("ReadAgain"));
    m_readAgain->setToolTip(
        link::translated("ui_compare", "Reads the %1 parameters from the drive afresh")
            .arg(parameters::kParameterCount));
    m_copy = new QPushButton(link::translated("ui_compare", "Co&py"), this);
    m_copy->setObjectName(QStringLiteral("Copy"));
    m_close = new QPushButton(link::translated("ui_compare", "&Close"), this);
    m_close->setObjectName(QStringLiteral("Close"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_summary, 1);
    buttons->addWidget(m_readAgain);
    buttons->addWidget(m_copy);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(choices);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    m_controller = std::make_unique<CompareController>(ctx, journal, dialogs, std::move(readSet),
                                                       static_cast<CompareView&>(*this));
    connect(m_firstBox, &QComboBox::activated, this, [this](int index) {
        if (!m_showingSources) m_controller->chooseFirst(kSetSources[index]);
    });
    connect(m_secondBox, &QComboBox::activated, this, [this](int index) {
        if (!m_showingSources) m_controller->chooseSecond(kSetSources[index]);
    });
    connect(m_readAgain, &QPushButton::clicked, this, [this] { m_controller->ReadAgain(); });
    connect(m_copy, &QPushButton::clicked, this, [this] { m_controller->Copy(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeFrameOf(this); });
}

CompareWindow::~CompareWindow() = default;

bool CompareWindow::event(QEvent* event) {
    // The drive's set may have changed in another window meanwhile.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) {
        if (m_controller) m_controller->refresh();
    }
    return QWidget::event(event);
}

void CompareWindow::showSources(SetSource first, SetSource second) {
    m_showingSources = true;
    m_firstBox->setCurrentIndex(static_cast<int>(first));
    m_secondBox->setCurrentIndex(static_cast<int>(second));
    m_showingSources = false;
}

void CompareWindow::showRows(const QString& firstHeading, const QString& secondHeading,
                             const std::vector<parameters::ComparedParameter>& rows) {
    m_table->setHorizontalHeaderLabels(
        {link::translated("ui_compare", "Register"), link::translated("ui_compare", "Parameter"),
         link::translated("ui_compare", "Unit"), firstHeading, secondHeading});
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const parameters::ComparedParameter& row = rows[static_cast<std::size_t>(r)];
        const QString texts[kColumns] = {QString::number(row.reg), row.name, row.unit, row.first,
                                         row.second};
        for (int c = 0; c < kColumns; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            if (c != kParameter) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            QFont font = item->font();
            font.setBold(row.differs);
            item->setFont(font);
            if (row.differs) {
                item->setBackground(QBrush(kDifferingGround));
                item->setToolTip(link::translated("ui_compare", "The two sets differ here"));
            }
            m_table->setItem(r, c, item);
        }
    }
    m_table->resizeColumnToContents(kRegister);
    m_table->resizeColumnToContents(kUnit);
    m_copy->setEnabled(!rows.empty());
}

void CompareWindow::setSummary(const QString& text) {
    m_summary->setText(text);
}

void CompareWindow::setReadAgainEnabled(bool enabled) {
    m_readAgain->setEnabled(enabled);
}

void CompareWindow::copyToClipboard(const QString& text) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

}  // namespace veltrane::ui::compare
