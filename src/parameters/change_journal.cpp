/*
 * Records the register writes the drive acknowledged and tracks, for each stored parameter, its
 * value at connect, the value last known on the drive and the value taken to be in EEPROM. start()
 * seeds all three; acknowledgements and answered reads then move them, and also update the shared
 * AppState. The lists of uncommitted entries and the revert plan are worked out by comparing these
 * values on demand. Listeners are called after the state has changed, so they can query the
 * journal at once.
 */
#include "parameters/change_journal.h"

#include "link/translation.h"

#include "parameters/register_map.h"

#include <algorithm>

namespace veltrane::parameters {

QString journalLineText(const JournalLine& line) {
    const QString head = line.time.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("  ") +
                         line.source + QStringLiteral("  ");
    switch (line.kind) {
        case JournalKind::EepromCommit:
            return head + link::translated("parameters", "EEPROM commit");
        case JournalKind::FactoryRestore:
            return head + link::translated("parameters",
                                           "Factory settings restored and committed to EEPROM");
        case JournalKind::Write:
            break;
    }
    // A value as the windows show it: the current in amperes ("2.3 A"), the rest as written.
    const int index = IndexOfRegister(line.reg);
    // The index check must come before the table lookup: a register outside the stored set has
    // index -1 and is shown as its plain number.
    const auto valueText = [index](std::uint16_t value) {
        if (index < 0) return QString::number(value);
        const StoredParameter& parameter = kStoredParameters.at(static_cast<std::size_t>(index));
        if (parameter.encoding != Encoding::Amperes1024) return QString::number(value);
        return QString::number(static_cast<double>(StoredValueFromRegister(index, value)), 'g', 7) +
               QLatin1Char(' ') +
               QString::fromLatin1(parameter.unit.data(), qsizetype(parameter.unit.size()));
    };
    const QString before = line.before ? valueText(*line.before) : QStringLiteral("?");
    QString where = link::translated("parameters", "register %1").arg(line.reg);
    if (!line.name.isEmpty()) where += QLatin1Char(' ') + line.name;
    // arg() applies to the last literal alone, so a percent sign in the source or name is not
    // taken for a place marker.
    return head + where + QStringLiteral(": %1 -> %2").arg(before, valueText(line.after));
}

QString notInEepromText(int count) {
    return count == 1 ? link::translated("parameters", "1 change not in EEPROM")
                      : link::translated("parameters", "%1 changes not in EEPROM").arg(count);
}

// While at least one of these objects lives, an EEPROM commit is journaled as a factory restore. A
// count instead of a flag lets scopes nest. The journal must outlive the object.
ChangeJournal::FactoryRestore::FactoryRestore(ChangeJournal& journal) : m_journal(journal) {
    ++m_journal.m_factoryRestores;
}

ChangeJournal::FactoryRestore::~FactoryRestore() {
    --m_journal.m_factoryRestores;
}

ChangeJournal::ChangeJournal(AppState& state)
    : m_state(state), m_now([] { return QTime::currentTime(); }) {}

// Starts a new session. An entry the drive did not answer for falls back to the program's own
// value, or 0 if that cannot be encoded, but stays unconfirmed in DriveConfirmed. Known, connect
// and EEPROM values start equal, so nothing counts as changed yet.
void ChangeJournal::start(const std::array<std::optional<std::uint16_t>, kParameterCount>& read) {
    m_lines.clear();
    m_known.clear();
    for (int i = 0; i < kParameterCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        std::uint16_t value = 0;
        if (read[index]) {
            value = *read[index];
        } else if (const auto encoded = EncodeStoredValue(i, m_state.DriveParameters[index])) {
            value = *encoded;
        }
        m_atConnect[index] = value;
        m_known[StoredRegister(i)] = value;
        m_state.DriveConfirmed[index] = read[index];
        // The connect read is taken as what the EEPROM holds.
        m_inEeprom[index] = value;
    }
    // These are positions in m_lines, so they must be dropped together with the lines.
    m_lastWrite.fill(std::nullopt);
    m_started = true;
    told();
}

void ChangeJournal::told() {
    if (m_changed) m_changed();
    if (m_eepromChanged) m_eepromChanged();
}

void ChangeJournal::acknowledged(std::uint16_t reg, std::uint16_t value) {
    JournalLine line;
    line.time = m_now();
    line.source = m_source ? m_source() : QString();
    line.reg = reg;
    // The register map's names: a loaded file may have renamed ParameterNames.
    line.name = RegisterName(reg);
    line.after = value;
    // Looked up before m_known is updated below; a register with no known value leaves this empty
    // and is shown as "?".
    if (const auto known = m_known.find(reg); known != m_known.end()) line.before = known->second;
    // Another value written to the commit register is journaled as an ordinary write.
    if (reg == reg::kEepromCommit && value == 1) {
        line.kind = m_factoryRestores > 0 ? JournalKind::FactoryRestore : JournalKind::EepromCommit;
        // The drive stores what it holds now.
        for (int i = 0; i < kParameterCount; ++i) {
            if (const auto known = m_known.find(StoredRegister(i)); known != m_known.end())
                m_inEeprom[static_cast<std::size_t>(i)] = known->second;
        }
        // After a commit no earlier line is still waiting for the EEPROM.
        m_lastWrite.fill(std::nullopt);
    } else {
        m_known[reg] = value;
        if (const int index = IndexOfRegister(reg); index >= 0) {
            const auto entry = static_cast<std::size_t>(index);
            // The position this line will get from the push_back below; nothing may be appended in
            // between.
            m_lastWrite[entry] = m_lines.size();
            // The drive holds it now: the set follows, whichever window wrote it.
            m_state.DriveParameters[entry] = StoredValueFromRegister(index, value);
            m_state.ParametersKnown[entry] = true;
            m_state.DriveConfirmed[entry] = value;
        }
    }
    m_lines.push_back(std::move(line));
    told();
}

// Takes the first value seen for a stored register as its EEPROM content, since no write to it has
// been recorded. Once the register is known, as all stored ones are after start(), this changes
// nothing.
void ChangeJournal::readBeforeWriting(std::uint16_t reg, std::uint16_t value) {
    const int index = IndexOfRegister(reg);
    if (index < 0 || m_known.count(reg) != 0) return;
    m_known[reg] = value;
    m_inEeprom[static_cast<std::size_t>(index)] = value;
    m_state.DriveConfirmed[static_cast<std::size_t>(index)] = value;
}

void ChangeJournal::readAnswered(std::uint16_t reg, std::uint16_t value) {
    const int index = IndexOfRegister(reg);
    if (index < 0) return;
    // Must run before m_known is set, or the early return there would skip seeding the EEPROM
    // value. A later read that differs moves the known value alone, so the entry then counts as
    // not in EEPROM.
    readBeforeWriting(reg, value);
    m_known[reg] = value;
    m_state.DriveConfirmed[static_cast<std::size_t>(index)] = value;
    told();
}

// The recorded values stay as they were and no line is added; listeners are still told, so that
// they can refresh what they show.
void ChangeJournal::notTaken(std::uint16_t, std::uint16_t) {
    told();
}

// Compares values, not writes: with 5 in EEPROM, writing 7 and then 5 again takes the entry off
// the list. A known value without an EEPROM value counts as different.
std::vector<int> ChangeJournal::notInEeprom() const {
    std::vector<int> out;
    for (int i = 0; i < kParameterCount; ++i) {
        const auto known = m_known.find(StoredRegister(i));
        if (known == m_known.end()) continue;
        const std::optional<std::uint16_t>& stored = m_inEeprom[static_cast<std::size_t>(i)];
        if (!stored || *stored != known->second) out.push_back(i);
    }
    return out;
}

std::vector<std::size_t> ChangeJournal::linesNotInEeprom() const {
    std::vector<std::size_t> rows;
    for (int index : notInEeprom()) {
        // An entry may differ because of a read, in which case no line belongs to it.
        if (const auto& line = m_lastWrite[static_cast<std::size_t>(index)]) rows.push_back(*line);
    }
    // The entries come in set order, which need not be the order they were written in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QString ChangeJournal::text() const {
    QString out;
    if (!m_portTitle.isEmpty()) out += link::translated("parameters", "Port %1\n").arg(m_portTitle);
    for (const JournalLine& line : m_lines) out += journalLineText(line) + QLatin1Char('\n');
    return out;
}

// Lists, in set order, the writes that bring the drive back to its connect values: 10 at connect
// and 12 now gives one step writing 10. A commit does not move the connect values, so committed
// changes are included. Empty before start().
std::vector<RevertStep> ChangeJournal::revertPlan() const {
    std::vector<RevertStep> plan;
    if (!m_started) return plan;
    for (int i = 0; i < kParameterCount; ++i) {
        const std::uint16_t r = StoredRegister(i);
        const auto known = m_known.find(r);
        const std::uint16_t atConnect = m_atConnect[static_cast<std::size_t>(i)];
        if (known != m_known.end() && known->second != atConnect) plan.push_back({i, r, atConnect});
    }
    return plan;
}

}  // namespace veltrane::parameters
