#pragma once

#include <map>
#include <optional>

#include <QString>

namespace veltrane::ui::config_table {

// The four command buttons of the window, by their design names.
enum class ConfigButton { readdata, writedata, EEProm, reset };

// The controls of the configuration window as its controller sees them.
class ConfigTableView {
public:
    virtual ~ConfigTableView() = default;

    // Label1: the title, then the status line of the commands.
    // Every new text clears the detail.
    virtual void setLabelText(const QString& text) = 0;
    // The whole text behind a short label text: shown when the pointer rests on the label.
    virtual void setLabelDetail(const QString& detail) = 0;
    virtual void setLabelVisible(bool visible) = 0;
    virtual void setButtonEnabled(ConfigButton button, bool enabled) = 0;
    virtual void setWindowEnabled(bool enabled) = 0;
    // CommonDialog1; nullopt means Cancel. filter is "description|pattern".
    virtual std::optional<QString> openFileName(const QString& filter) = 0;
    virtual std::optional<QString> saveFileName(const QString& filter) = 0;
    // The grid has been bound afresh: it shows the table as it now is, with the last record
    // current, and its header row shows the table's field names.
    virtual void gridRefreshed() = 0;
    // The grid's header row from a format text "|Parameters|CurrentValue|..." (see
    // gridHeaders()).
    virtual void setGridFormat(const QString& format) = 0;
    // The value cells of the records in marks, by record id, did not reach the drive, which
    // holds the text beside each; every other value cell is unmarked.
    virtual void showNotOnDrive(const std::map<qint64, QString>& marks) = 0;
    // "Exit": the window closes as by its close box.
    virtual void closeWindow() = 0;
    // A close that was held back while a command of this window ran may go ahead now: ask
    // for it again from the event loop.
    virtual void reissueClose() = 0;
};

}  // namespace veltrane::ui::config_table
