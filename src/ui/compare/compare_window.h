#pragma once

#include <memory>

#include <QColor>
#include <QWidget>

#include "ui/compare/compare_controller.h"
#include "ui/compare/compare_view.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace veltrane::ui::compare {

// A differing row is drawn bold on this ground.
inline const QColor kDifferingGround{0xff, 0xe4, 0xb5};

// "Compare": two boxes choosing the sets ("Drive now", "At connect", "File...", "Factory"),
// the table (Register, Parameter, Unit and the two sets' values), a line saying how many
// differ, and "&Read again", "Co&py" and "&Close". An MDI child of the main window (View,
// "Compare"); it takes no part in the one-tool-window rule and writes nothing.
class CompareWindow final : public QWidget, private CompareView {
    Q_OBJECT

public:
    CompareWindow(UiContext ctx, const parameters::ChangeJournal& journal, FileDialogs& dialogs,
                  std::function<bool()> readSet, QWidget* parent = nullptr);
    ~CompareWindow() override;

    CompareController& controller() { return *m_controller; }
    QComboBox* firstBox() const { return m_firstBox; }
    QComboBox* secondBox() const { return m_secondBox; }
    QTableWidget* table() const { return m_table; }
    QLabel* summary() const { return m_summary; }
    QPushButton* readAgainButton() const { return m_readAgain; }
    QPushButton* copyButton() const { return m_copy; }
    QSize sizeHint() const override { return {620, 520}; }

protected:
    bool event(QEvent* event) override;

private:
    // CompareView
    void showSources(SetSource first, SetSource second) override;
    void showRows(const QString& firstHeading, const QString& secondHeading,
                  const std::vector<parameters::ComparedParameter>& rows) override;
    void setSummary(const QString& text) override;
    void setReadAgainEnabled(bool enabled) override;
    void copyToClipboard(const QString& text) override;

    QComboBox* m_firstBox = nullptr;
    QComboBox* m_secondBox = nullptr;
    QTableWidget* m_table = nullptr;
    QLabel* m_summary = nullptr;
    QPushButton* m_readAgain = nullptr;
    QPushButton* m_copy = nullptr;
    QPushButton* m_close = nullptr;
    bool m_showingSources = false;  // the boxes follow the controller, not the user
    std::unique_ptr<CompareController> m_controller;
};

}  // namespace veltrane::ui::compare
