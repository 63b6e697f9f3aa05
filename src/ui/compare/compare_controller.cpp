#include "ui/compare/compare_controller.h"

#include <QFileInfo>

#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::compare {

using parameters::ParameterSet;

namespace {

// The filter of the main window's "Open".
const QString kParameterFiles = QStringLiteral("text(*.txt)|*.txt");

}  // namespace

QString comparisonSummary(int differing) {
    if (differing == 0) {
        return QStringLiteral("The two sets hold the same %1 values.")
            .arg(parameters::kParameterCount);
    }
    return QStringLiteral("%1 of %2 parameters differ.")
        .arg(differing)
        .arg(parameters::kParameterCount);
}

CompareController::CompareController(UiContext ctx, const parameters::ChangeJournal& journal,
                                     FileDialogs& dialogs, std::function<bool()> readSet,
                                     CompareView& view)
    : m_ctx(ctx),
      m_journal(journal),
      m_dialogs(dialogs),
      m_readSet(std::move(readSet)),
      m_view(view) {
    refresh();
}

void CompareController::chooseFirst(SetSource source) {
    // The file dialog opens only between transactions: chosen inside a wait (the recorder's
    // sample), its event loop would hold that wait up until it closed.
    if (source == SetSource::File &&
        m_held.heldWhileBusy(kHeldFirstFile, [this] { chooseFirst(SetSource::File); })) {
        return;
    }
    if (!choose(m_first, source, m_firstFile, m_firstFileName)) m_view.showSources(m_first, m_second);
    refresh();
}

void CompareController::chooseSecond(SetSource source) {
    if (source == SetSource::File &&
        m_held.heldWhileBusy(kHeldSecondFile, [this] { chooseSecond(SetSource::File); })) {
        return;
    }
    if (!choose(m_second, source, m_secondFile, m_secondFileName))
        m_view.showSources(m_first, m_second);
    refresh();
}

bool CompareController::choose(SetSource& side, SetSource source,
                               std::optional<ParameterSet>& file, QString& fileName) {
    if (source != SetSource::File) {
        side = source;
        return true;
    }
    const std::optional<QString> path = m_dialogs.openFileName(kParameterFiles);
    if (!path) return false;
    // Read and checked as "Open" reads a file; nothing of the program's set changes.
    const parameters::FileContents read =
        parameters::ReadWholeFile(*path, parameters::kMostParameterFileBytes);
    if (!read.ok()) {
        const QString text = read.opened ? QStringLiteral("Could not read the file: %1")
                                         : QStringLiteral("Could not open the file: %1");
        m_ctx.messages.show(Message(text.arg(read.error), kCompareCaption, MessageButtons::Ok,
                                    MessageIcon::Warning));
        return false;
    }
    const parameters::ParameterFileContents contents = parameters::ParseParameterFile(read.bytes);
    if (!contents.ok()) {
        m_ctx.messages.show(
            Message(contents.error, kCompareCaption, MessageButtons::Ok, MessageIcon::Warning));
        return false;
    }
    side = source;
    file = contents.values;
    fileName = QFileInfo(*path).fileName();
    return true;
}

std::optional<ParameterSet> CompareController::setOf(
    SetSource source, const std::optional<ParameterSet>& file) const {
    switch (source) {
        case SetSource::DriveNow:
            return m_ctx.state.DriveParameters;
        case SetSource::AtConnect: {
            if (!m_journal.started()) return std::nullopt;
            ParameterSet set{};
            const auto& words = m_journal.readAtConnect();
            for (int i = 0; i < parameters::kParameterCount; ++i) {
                const auto at = static_cast<std::size_t>(i);
                set[at] = parameters::StoredValueFromRegister(i, words[at]);
            }
            return set;
        }
        case SetSource::File:
            return file;
        case SetSource::Factory:
            return parameters::FactoryDefaults();
    }
    return std::nullopt;
}

QString notOnDriveNote(std::uint16_t held, int index) {
    return kNotOnDriveNote.arg(
        parameters::FormatParameterValue(parameters::StoredValueFromRegister(index, held))
            .trimmed());
}

QString headingOf(SetSource source, const QString& fileName) {
    switch (source) {
        case SetSource::DriveNow:
            return kDriveNowName;
        case SetSource::AtConnect:
            return kAtConnectName;
        case SetSource::File:
            return fileName;
        case SetSource::Factory:
            return kFactoryName;
    }
    return {};
}

void CompareController::refresh() {
    m_view.showSources(m_first, m_second);
    m_view.setReadAgainEnabled(m_ctx.link.port().isOpen());
    m_firstHeading = headingOf(m_first, m_firstFileName);
    m_secondHeading = headingOf(m_second, m_secondFileName);
    const std::optional<ParameterSet> a = setOf(m_first, m_firstFile);
    const std::optional<ParameterSet> b = setOf(m_second, m_secondFile);
    if (!a || !b) {
        m_rows.clear();
        m_view.showRows(m_firstHeading, m_secondHeading, m_rows);
        m_view.setSummary(kNoConnectSet);
        return;
    }
    m_rows = parameters::CompareParameterSets(*a, *b);
    // The set's entries the drive did not take show, beside them, what the drive holds.
    for (parameters::ComparedParameter& row : m_rows) {
        if (!parameters::NotOnDrive(m_ctx.state, row.index)) continue;
        const QString held = notOnDriveNote(
            *m_ctx.state.DriveConfirmed[static_cast<std::size_t>(row.index)], row.index);
        if (m_first == SetSource::DriveNow) row.first += held;
        if (m_second == SetSource::DriveNow) row.second += held;
    }
    m_view.showRows(m_firstHeading, m_secondHeading, m_rows);
    const int differing = parameters::DifferingCount(m_rows);
    m_view.setSummary(comparisonSummary(differing));
}

void CompareController::Copy() {
    if (m_rows.empty()) return;
    m_view.copyToClipboard(parameters::ComparisonText(m_rows, m_firstHeading, m_secondHeading));
}

void CompareController::ReadAgain() {
    if (m_ctx.link.isBusy()) {
        m_held.hold(kHeldReadAgain, [this] { runReadAgain(); });
        return;
    }
    runReadAgain();
}

void CompareController::runReadAgain() {
    if (!m_ctx.link.port().isOpen()) {
        m_ctx.messages.show(
            Message(kConfigureComFirst, kComError, MessageButtons::Ok, MessageIcon::None));
        return;
    }
    if (m_readSet) m_readSet();
    refresh();
}

}  // namespace veltrane::ui::compare
