#pragma once

#include <memory>

#include <QWidget>

#include "ui/journal/changes_controller.h"
#include "ui/journal/changes_view.h"

#include <QColor>

class QListWidget;
class QPushButton;

namespace veltrane::ui::journal {

// A line whose value is not in the drive's EEPROM is drawn bold in this colour.
inline const QColor kNotInEepromColour{0x99, 0x00, 0x00};

// "Changes": the journal's lines in a list, with "&Revert", "Co&py" and "&Close" below it,
// each with its own access key (Alt+C closes, Alt+P copies).
// An MDI child of the main window (View, "Changes", Ctrl+J); it takes no part in the
// one-tool-window rule.
class ChangesWindow final : public QWidget, private ChangesView {
    Q_OBJECT

public:
    ChangesWindow(UiContext ctx, parameters::ChangeJournal& journal, QWidget* parent = nullptr);
    ~ChangesWindow() override;

    ChangesController& controller() { return *m_controller; }
    QListWidget* list() const { return m_list; }
    QPushButton* revertButton() const { return m_revert; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* closeButton() const { return m_close; }
    // Wide enough for a line with a long parameter name.
    QSize sizeHint() const override { return {680, 300}; }

private:
    // ChangesView
    void showLines(const QStringList& lines) override;
    void appendLines(const QStringList& lines) override;
    void setMarked(const std::vector<std::size_t>& rows) override;
    void setRevertEnabled(bool enabled) override;
    void copyToClipboard(const QString& text) override;

    QListWidget* m_list = nullptr;
    QPushButton* m_revert = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<std::size_t> m_marked;
    std::unique_ptr<ChangesController> m_controller;
};

}  // namespace veltrane::ui::journal
