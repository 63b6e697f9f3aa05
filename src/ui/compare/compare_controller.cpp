#include "ui/compare/compare_controller.h"

#include <QFileInfo>

#include "link/translation.h"
#include "parameters/file_io.h"
#include "parameters/parameter_file_format.h"
#include "parameters/register_map.h"
#include "ui/toolkit/window_texts.h"

namespace veltrane::ui::compare {

using parameters::ParameterSet;

namespace {

// The filter of the main window's "Open".

}  // namespace

QString compareCaption() {
    return link::translated("ui_compare", "Compare");
}

QString driveNowName() {
    return link::translated("ui_compare", "Drive now");
}

QString atConnectName() {
    return link::translated("ui_compare", "At connect");
}

QString factoryName() {
    return link::translated("ui_compare", "Factory");
}

QString noConnectSetText() {
    return link::translated("ui_compare",
                            "No set was read at connect: connect to the drive first.");
}

QString comparisonSummary(int differing) {
    if (differing == 0) {
        return link::translated("ui_compare", "The two sets hold the same %1 values.")
            .arg(parameters::kParameterCount);
    }
    return link::translated("ui_compare", "%1 of %2 parameters differ.")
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
    if (!choose(m_first, source, m_firstFile, m_firstFileName))
        m_view.showSources(m_first, m_second);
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

bool CompareController::choose(SetSource& side, SetSource source, std::optional<ParameterSet>& file,
                               QString& fileName) {
    if (source != SetSource::File) {
        side = source;
        return true;
    }
    const std::optional<QString> path = m_dialogs.openFileName(parameters::ParameterFileFilter());
    if (!path) return false;
    // Read and checked as "Open" reads a file; nothing of the program's set changes.
    const parameters::FileContents read =
        parameters::ReadWholeFile(*path, parameters::kMostParameterFileBytes);
    if (!read.ok()) {
        m_ctx.messages.show(Message(parameters::ReadFailureText(read), compareCaption(),
                                    MessageButtons::Ok, MessageIcon::Warning));
        return false;
    }
    const parameters::ParameterFileContents contents = parameters::ParseParameterFile(read.bytes);
    if (!contents.ok()) {
        m_ctx.messages.show(
            Message(contents.error, compareCaption(), MessageButtons::Ok, MessageIcon::Warning));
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
    return link::translated("ui_compare", " (drive: %1)")
        .arg(parameters::FormatParameterValue(parameters::StoredValueFromRegister(index, held))
                 .trimmed());
}

QString headingOf(SetSource source, const QString& fileName) {
    switch (source) {
        case SetSource::DriveNow:
            return driveNowName();
        case SetSource::AtConnect:
            return atConnectName();
        case SetSource::File:
            return fileName;
        case SetSource::Factory:
            return factoryName();
    }
    return {};
}

std::optional<std::vector<parameters::ComparedParameter>> CompareController::compared() const {
    const std::optional<ParameterSet> a = setOf(m_first, m_firstFile);
    const std::optional<ParameterSet> b = setOf(m_second, m_secondFile);
    if (!a || !b) return std::nullopt;
    std::vector<parameters::ComparedParameter> rows = parameters::CompareParameterSets(*a, *b);
    // The set's entries the drive did not take show, beside them, what the drive holds.
    for (parameters::ComparedParameter& row : rows) {
        if (!parameters::NotOnDrive(m_ctx.state, row.index)) continue;
        const QString held = notOnDriveNote(
            *m_ctx.state.DriveConfirmed[static_cast<std::size_t>(row.index)], row.index);
        if (m_first == SetSource::DriveNow) row.first += held;
        if (m_second == SetSource::DriveNow) row.second += held;
    }
    return rows;
}

void CompareController::refresh() {
    m_view.showSources(m_first, m_second);
    m_view.setReadAgainEnabled(m_ctx.link.port().isOpen());
    m_firstHeading = headingOf(m_first, m_firstFileName);
    m_secondHeading = headingOf(m_second, m_secondFileName);
    std::optional<std::vector<parameters::ComparedParameter>> rows = compared();
    if (!rows) {
        m_rows.clear();
        m_view.showRows(m_firstHeading, m_secondHeading, m_rows);
        m_view.setSummary(noConnectSetText());
        return;
    }
    m_rows = std::move(*rows);
    m_view.showRows(m_firstHeading, m_secondHeading, m_rows);
    const int differing = parameters::DifferingCount(m_rows);
    m_view.setSummary(comparisonSummary(differing));
}

void CompareController::Copy() {
    if (m_rows.empty()) return;
    // A copy for a report or a support request reads the same in every language: the rows,
    // their notes and the sets' names afresh in English.
    const link::SourceTexts english;
    const std::optional<std::vector<parameters::ComparedParameter>> rows = compared();
    if (!rows) return;
    m_view.copyToClipboard(parameters::ComparisonText(*rows, headingOf(m_first, m_firstFileName),
                                                      headingOf(m_second, m_secondFileName)));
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
        m_ctx.messages.show(Message(toolkitText(kConfigureComFirst), toolkitText(kComError),
                                    MessageButtons::Ok, MessageIcon::None));
        return;
    }
    if (m_readSet) m_readSet();
    refresh();
}

}  // namespace veltrane::ui::compare
