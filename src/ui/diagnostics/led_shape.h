#pragma once

#include <QColor>
#include <QWidget>

namespace veltrane::ui::diagnostics {

// One LED of the error log: a circle with a black border and a solid fill.
class LedShape final : public QWidget {
    Q_OBJECT
public:
    explicit LedShape(QWidget* parent = nullptr);

    QColor fill() const { return m_fill; }
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill{0, 255, 0};
};

}  // namespace veltrane::ui::diagnostics
