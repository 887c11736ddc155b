#pragma once
// Paints a SignalHistory under the link page's signal bar: quality 0 to 100
// upwards, the last five minutes from left to right, a line per run of readings.
#include <QWidget>

#include "pages/linkstatus/SignalHistory.h"

class SignalHistoryView final : public QWidget {
    Q_OBJECT
public:
    explicit SignalHistoryView(QWidget* parent = nullptr);

    void setHistory(const SignalHistory& history);
    const std::vector<SignalHistory::Line>& lines() const { return lines_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void describe(std::optional<int> latest);

    std::vector<SignalHistory::Line> lines_;
};
