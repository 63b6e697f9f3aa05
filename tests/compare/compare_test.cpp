// The "Compare" controller over a fake window: its four sets, the marked rows, the copied
// text, and Read again on the wire.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "link/bytes.h"
#include "parameters/change_journal.h"
#include "parameters/parameter_file_format.h"
#include "parameters/parameter_names.h"
#include "parameters/register_map.h"
#include "support/frames.h"
#include "support/rig.h"
#include "ui/compare/compare_controller.h"
#include "ui/main/parameter_commands.h"

namespace veltrane::ui::compare {
namespace {

using parameters::StoredRegister;

// Exercises the compare controller with a recording view, scripted file dialogs and a simulated
// drive, so that a test can check what the window would show and what went over the wire.
// CompareRig ties them together: connect() reads the whole set, gives it to the journal as the set
// at connect and clears the traffic, after which controller() builds the controller on first use.
// Tests then choose sets, copy or read again, and look at the view's fields, the messages and the
// drive's requests.
class FakeCompareView final : public CompareView {
public:
    void showSources(SetSource a, SetSource b) override {
        first = a;
        second = b;
    }
    void showRows(const QString& a, const QString& b,
                  const std::vector<parameters::ComparedParameter>& shown) override {
        headings = {a, b};
        rows = shown;
    }
    void setSummary(const QString& text) override { summary = text; }
    void setReadAgainEnabled(bool enabled) override { readAgainEnabled = enabled; }
    void copyToClipboard(const QString& text) override { clipboard = text; }

    // The parameters of the marked rows, by name.
    QStringList marked() const {
        QStringList names;
        for (const auto& row : rows)
            if (row.differs) names << row.name;
        return names;
    }

    // Both start as DriveNow, so a first source of AtConnect shows that the controller really
    // called showSources().
    SetSource first = SetSource::DriveNow;
    SetSource second = SetSource::DriveNow;
    QStringList headings;
    std::vector<parameters::ComparedParameter> rows;
    QString summary;
    bool readAgainEnabled = false;
    QString clipboard;
};

class FakeDialogs final : public FileDialogs {
public:
    // Each call takes the next scripted answer; a nullopt entry and an empty queue both act as
    // Cancel. The filter is noted before that, so cancelled dialogs count in filters too.
    std::optional<QString> openFileName(const QString& filter) override {
        filters << filter;
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
    std::optional<QString> saveFileName(const QString&) override { return std::nullopt; }
    std::deque<std::optional<QString>> files;
    QStringList filters;
};

// The drive holding the factory set but for the gain and the current; connected, so the
// journal holds the set read at connect.
struct CompareRig {
    CompareRig() {
        // The journal hears of writes through the link, which is how a test's direct link.write()
        // reaches it.
        rig.link.setWriteListener(&journal);
        parameters::BuildParameterNames(rig.app);
        const auto factory = parameters::FactoryDefaults();
        for (int i = 0; i < parameters::kParameterCount; ++i) {
            const float value = factory[static_cast<std::size_t>(i)];
            // Factory values are in the units shown to the user, so they are encoded before they
            // go into the drive's registers.
            rig.drive.model().setReg(StoredRegister(i), *parameters::EncodeStoredValue(i, value));
        }
        // These two differ from the factory's 1000 and 1 A, which gives the comparisons with the
        // factory set two rows to mark.
        rig.drive.model().setReg(0, 1200);
        rig.drive.model().setReg(31, 2560);  // 2.5 A
    }
    // The journal is declared after rig and so destroyed before it; detaching it here keeps the
    // link from pointing at a dead listener.
    ~CompareRig() { rig.link.setWriteListener(nullptr); }
    void connect() {
        // A failed ASSERT leaves connect() but not the calling test, which then runs on without a
        // set at connect.
        ASSERT_TRUE(commands.ReadAllParameters());
        journal.start(commands.lastReadRegisters());
        // Drops the reads of connecting, so later request lists hold just what the test itself
        // caused.
        rig.drive.clearTraffic();
    }
    CompareController& controller() {
        // Built late because the tests first decide whether the drive is connected or closed, and
        // the controller makes its first comparison as soon as it exists.
        if (!m_controller) {
            m_controller.emplace(rig.context(), journal, dialogs,
                                 [this] {
                                     ++reads;
                                     return commands.ReadAllParameters();
                                 },
                                 view);
        }
        return *m_controller;
    }
    QString file(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        // EXPECT, since ASSERT cannot be used in a function that returns a value. The file is
        // closed, and its bytes flushed, when f goes out of scope on return.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    }

    // Declaration order matters from here on: commands takes its context from rig and also needs
    // busy, and journal is built on rig.app.
    testing::Rig rig;
    testing::RecordingBusy busy;
    ui::main::ParameterCommands commands{rig.context(), busy};
    parameters::ChangeJournal journal{rig.app};
    FakeCompareView view;
    FakeDialogs dialogs;
    QTemporaryDir dir;
    // Counts reads asked for by the controller; connect() calls the commands directly and is not
    // counted.
    int reads = 0;

private:
    // Declared last so that it is destroyed first, while the view, dialogs and journal it was
    // given still exist.
    std::optional<CompareController> m_controller;
};

TEST(CompareController, OpensWithTheSetAtConnectAgainstTheDriveNow) {
    CompareRig c;
    c.connect();
    ASSERT_EQ(c.rig.link.write(32, 16), link::TxResult::Done);  // a window's write
    // The comparison takes "Drive now" from the tool's own copy, not from the wire, so the copy is
    // set along with the register.
    c.rig.app.DriveParameters[parameters::entry::kMicroStep] = 16.0F;
    c.rig.drive.clearTraffic();

    c.controller();

    EXPECT_EQ(c.view.first, SetSource::AtConnect);
    EXPECT_EQ(c.view.second, SetSource::DriveNow);
    EXPECT_EQ(c.view.headings, (QStringList{"At connect", "Drive now"}));
    ASSERT_EQ(c.view.rows.size(), 16U);
    EXPECT_EQ(c.view.marked(), QStringList{"User Set Micro Step"});
    // Rows can be indexed by entry because equal parameters are listed too, in the tool's order.
    const auto& micro = c.view.rows[parameters::entry::kMicroStep];
    EXPECT_EQ(micro.reg, 32);
    EXPECT_EQ(micro.first, "1");
    EXPECT_EQ(micro.second, "16");
    EXPECT_EQ(c.view.summary, "1 of 16 parameters differ.");
    EXPECT_TRUE(c.view.readAgainEnabled);
    EXPECT_TRUE(c.rig.drive.requests().empty()) << "opening the window reads nothing";
}

// Each of the four sets, against the factory values: the differing rows and the current in
// amperes, as the windows show it.
TEST(CompareController, EachSetAgainstTheFactoryValues) {
    CompareRig c;
    c.connect();
    auto fileValues = parameters::FactoryDefaults();
    // The factory value is 50, so this is the one row in which the file differs.
    fileValues[parameters::entry::kIdleCurrent] = 40.0F;
    c.dialogs.files.push_back(c.file("line.txt", parameters::FormatParameterFile(
                                                     c.rig.app.ParameterNames, fileValues)));
    // The second set stays Factory for the whole test while the loop changes the first.
    c.controller().chooseSecond(SetSource::Factory);

    struct Row {
        SetSource source;
        QString heading;
        QStringList marked;
    };
    const Row rows[] = {
        {SetSource::DriveNow, "Drive now", {"Proportional Gain", "User Set Current Value"}},
        {SetSource::AtConnect, "At connect", {"Proportional Gain", "User Set Current Value"}},
        {SetSource::File, "line.txt", {"Idle Current"}},
        {SetSource::Factory, "Factory", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heading.toStdString());
        c.controller().chooseFirst(row.source);
        EXPECT_EQ(c.view.first, row.source);
        EXPECT_EQ(c.view.headings, (QStringList{row.heading, "Factory"}));
        EXPECT_EQ(c.view.marked(), row.marked);
        EXPECT_EQ(c.view.summary, row.marked.isEmpty()
                                      ? QStringLiteral("The two sets hold the same 16 values.")
                                      : QStringLiteral("%1 of 16 parameters differ.")
                                            .arg(row.marked.size()));
    }
    // The loop ended with Factory against Factory, so the drive's set is chosen again to see its
    // current.
    c.controller().chooseFirst(SetSource::DriveNow);
    const auto& current = c.view.rows[parameters::entry::kUserCurrent];
    EXPECT_EQ(current.reg, 31);
    EXPECT_EQ(current.unit, "A");
    EXPECT_EQ(current.first, "2.5");
    EXPECT_EQ(current.second, "1");
    // A single filter means that one dialog was opened in the whole test, for the File row.
    EXPECT_EQ(c.dialogs.filters, QStringList{"text(*.txt)|*.txt"});
    EXPECT_TRUE(c.rig.drive.requests().empty()) << "comparing only reads what the tool holds";
}

TEST(CompareController, AFileThatCannotBeUsedOrCancelKeepsTheChoiceBefore) {
    CompareRig c;
    c.connect();
    c.controller();
    // Three failures follow in one test: Cancel, a file that does not parse and a file that does
    // not exist. Cancel is the silent one; the other two add a message each.
    c.dialogs.files.push_back(std::nullopt);  // Cancel
    c.controller().chooseFirst(SetSource::File);
    EXPECT_EQ(c.view.first, SetSource::AtConnect);
    EXPECT_TRUE(c.rig.messages.shown.empty());

    c.dialogs.files.push_back(c.file("bad.txt", "Proportional Gain = x\r\n"));
    c.controller().chooseFirst(SetSource::File);
    EXPECT_EQ(c.view.first, SetSource::AtConnect);
    ASSERT_EQ(c.rig.messages.shown.size(), 1U);
    EXPECT_EQ(c.rig.messages.shown[0].title, "Compare");
    EXPECT_TRUE(c.rig.messages.shown[0].text.startsWith("Line 1:"))
        << c.rig.messages.shown[0].text.toStdString();

    // A path in the temporary directory that was never written.
    c.dialogs.files.push_back(c.dir.filePath("none.txt"));
    c.controller().chooseFirst(SetSource::File);
    EXPECT_EQ(c.view.first, SetSource::AtConnect);
    ASSERT_EQ(c.rig.messages.shown.size(), 2U);
    EXPECT_TRUE(c.rig.messages.shown[1].text.startsWith("Could not open the file: "));
    EXPECT_EQ(c.view.rows.size(), 16U) << "the comparison before stays";
}

TEST(CompareController, WithoutAConnectReadTheSetAtConnectIsNotCompared) {
    CompareRig c;
    // connect() is left out on purpose: the journal is never started, and the closed link makes
    // Read again unavailable.
    c.rig.drive.close();
    c.controller();
    EXPECT_TRUE(c.view.rows.empty());
    EXPECT_EQ(c.view.summary, "No set was read at connect: connect to the drive first.");
    EXPECT_FALSE(c.view.readAgainEnabled);
    c.controller().Copy();
    EXPECT_TRUE(c.view.clipboard.isEmpty());
    // Called although the button is disabled: the controller checks the link itself, shows the
    // message and never gets to the read callback.
    c.controller().ReadAgain();
    EXPECT_EQ(c.reads, 0);
    EXPECT_EQ(c.rig.messages.texts(), std::vector<QString>{"Please configure COM first!"});
}

TEST(CompareController, CopyGivesTheTableAsText) {
    CompareRig c;
    c.connect();
    c.controller().chooseFirst(SetSource::Factory);
    c.controller().Copy();
    const QStringList lines = c.view.clipboard.split('\n');
    // Every line ends in a line feed, the last one too, so split() adds an empty piece: 1 + 16 + 1
    // = 18.
    ASSERT_EQ(lines.size(), 18) << "a heading, sixteen rows and the last line end";
    EXPECT_EQ(lines[0], "Register\tParameter\tUnit\tFactory\tDrive now\tDiffers");
    EXPECT_EQ(lines[1], "0\tProportional Gain\t\t1000\t1200\tyes");
    EXPECT_EQ(lines[2], "1\tIntegral Gain\t\t200\t200\t");
    // Rows follow the tool's parameter order, not the register number: register 31 comes third and
    // register 33 last.
    EXPECT_EQ(lines[3], "31\tUser Set Current Value\tA\t1\t2.5\tyes");
    EXPECT_EQ(lines[11], "78\tIdle Current\t%\t50\t50\t");
    EXPECT_EQ(lines[16], "33\tMotor Stop Mode\t\t0\t0\t");
    EXPECT_EQ(lines[17], "");
}

// Read again takes the drive's set afresh through the whole-set read: sixteen reads, no write.
TEST(CompareController, ReadAgainReadsTheSetOnceAndWritesNothing) {
    CompareRig c;
    c.connect();
    c.controller();
    // Set in the model directly, so neither the link nor the journal learns of it and no row is
    // marked until the set is read afresh.
    c.rig.drive.model().setReg(79, 500);  // changed behind the tool's back
    EXPECT_TRUE(c.view.marked().isEmpty());

    c.controller().ReadAgain();

    EXPECT_EQ(c.reads, 1);
    std::vector<std::string> expected;
    for (int i = 0; i < parameters::kParameterCount; ++i)
        expected.push_back(
            link::toHex(testing::requestFrame(link::kReadRegisters, StoredRegister(i), 1)));
    std::vector<std::string> sent;
    for (const auto& frame : c.rig.drive.requests()) sent.push_back(link::toHex(frame));
    // Comparing the whole list in order also rules out a write, a repeated read or any extra
    // request.
    EXPECT_EQ(sent, expected);
    // The set at connect keeps its old value through the new read, which is why the row is marked
    // now.
    EXPECT_EQ(c.view.marked(), QStringList{"Idle Current Delay"});
    EXPECT_EQ(c.view.rows[parameters::entry::kIdleCurrentDelay].second, "500");
}

// Asked for while another transaction runs, it reads nothing until the link is idle, then once
// however often it was asked.
TEST(CompareController, ReadAgainWhileBusyWaitsAndReadsOnce) {
    CompareRig c;
    c.connect();
    c.controller();
    {
        // Holds the link busy until the end of this block.
        link::DriveLink::Sequence other(c.rig.link);
        c.controller().ReadAgain();
        c.controller().ReadAgain();
        // Runs posted work while the link is still held, to show that the waiting request does not
        // slip through.
        c.rig.clock.runPosted();
        EXPECT_EQ(c.reads, 0);
        EXPECT_TRUE(c.rig.drive.requests().empty());
    }
    c.rig.clock.runPosted();  // the program's event loop once the other sequence has ended
    EXPECT_EQ(c.reads, 1);
    // One whole set of sixteen reads; a read for each of the two calls would make 32.
    EXPECT_EQ(c.rig.drive.requests().size(), 16U);
}

}  // namespace
}  // namespace veltrane::ui::compare
