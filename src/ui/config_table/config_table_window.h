#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "ui/config_table/config_table_controller.h"
#include "ui/config_table/config_table_view.h"
#include "ui/config_table/sqlite_config_store.h"
#include "ui/toolkit/qt_file_dialogs.h"
#include "ui/toolkit/ui_context.h"

class QAction;
class QLabel;
class QPushButton;
class QIdentityProxyModel;
class QTableView;
class QTimer;
class QToolBar;

namespace veltrane::ui::config_table {

// Form5, "QZ318-RL Config": the toolbar, the status label, the grid bound to the table store
// and the four drive commands. Shown inside the main window; it opens its table store when
// it is first shown and takes its records out again when it closes.
// Label1's box for a status text this many pixels wide: the design's box (left 2430, top 720
// twips) while the text fits it, otherwise widened to the right up to the window's margin.
QRect statusLabelPlace(int textWidthPx);

// Form5, "QZ318-RL Config": the configuration table window over ConfigTableController.
class Form5 final : public QWidget, private ConfigTableView {
    Q_OBJECT

public:
    // databasePath: the table store's file; the user's application-data folder by default.
    explicit Form5(UiContext& ctx, QWidget* parent = nullptr);
    Form5(UiContext& ctx, const QString& databasePath, QWidget* parent = nullptr);
    ~Form5() override;

    ConfigTableController& controller() { return *m_controller; }
    QToolBar* toolbar() const { return m_toolbar1; }
    QAction* toolbarButton(int button) const;
    QLabel* label() const { return m_label1; }
    QTableView* grid() const { return m_grid; }
    QPushButton* button(ConfigButton which) const;
    QTimer* timer() const { return m_timer1; }
    SqliteConfigStore& store() { return m_store; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // ConfigTableView
    void setLabelText(const QString& text) override;
    void setLabelDetail(const QString& detail) override;
    void setLabelVisible(bool visible) override;
    void setButtonEnabled(ConfigButton button, bool enabled) override;
    void setWindowEnabled(bool enabled) override;
    std::optional<QString> openFileName(const QString& filter) override;
    std::optional<QString> saveFileName(const QString& filter) override;
    void gridRefreshed() override;
    void setGridFormat(const QString& format) override;
    void showNotOnDrive(const std::map<qint64, QString>& marks) override;
    void closeWindow() override;
    void reissueClose() override;

    void buildControls();
    void setColumnWidths();

    UiContext m_ctx;
    SqliteConfigStore m_store;
    QtFileDialogs m_dialogs;
    QToolBar* m_toolbar1 = nullptr;
    std::array<QAction*, 4> m_toolbarButtons{};
    QLabel* m_label1 = nullptr;
    QTableView* m_grid = nullptr;
    // What the grid shows: the store's model with the not-on-the-drive marks on value cells.
    std::unique_ptr<QIdentityProxyModel> m_markedCells;
    std::array<QPushButton*, 4> m_buttons{};
    QPushButton* m_command1 = nullptr;
    QTimer* m_timer1 = nullptr;
    std::unique_ptr<ConfigTableController> m_controller;
    bool m_opened = false;
    bool m_closing = false;
};

}  // namespace veltrane::ui::config_table
