#pragma once
// The survey's channel map: paints a ChannelMap, answers hovering with the
// row's texts and turns a click, or the arrow keys, into the row to select.
// It decides nothing about networks; the plain ChannelMap does.
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "surveydata/ChannelLabels.h"
#include "surveydata/ChannelMap.h"

class QAbstractItemModel;

class ChannelMapView final : public QWidget {
    Q_OBJECT
public:
    explicit ChannelMapView(QWidget* parent = nullptr);

    void setMap(ChannelMap map);
    const ChannelMap& map() const { return map_; }
    // The survey rows, whose texts a hovered arc shows; row N is arc row N.
    void setRowTexts(const QAbstractItemModel* rows);
    // The associated network's BSSID text, drawn bold; none while not associated.
    void setAssociatedBssid(std::optional<std::string> bssid);
    void setSelectedRow(std::optional<std::size_t> row);
    std::optional<std::size_t> selectedRow() const { return selected_; }
    // The row whose arc is drawn bold.
    std::optional<std::size_t> associatedRow() const;

    // Where things are drawn, in widget coordinates.
    std::optional<std::size_t> rowAt(QPointF point) const;
    std::optional<QPointF> pointInArc(std::size_t row) const;
    QString toolTipFor(std::size_t row) const;
    // The names as they are written at the present size, and how many
    // networks of each band go without one ("N more networks not labelled").
    struct Labels {
        std::vector<PlacedLabel> placed;
        std::size_t unlabelled24 = 0;
        std::size_t unlabelled5 = 0;
    };
    Labels labels() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void rowChosen(int row);     // a click or an arrow key: select it
    void rowActivated(int row);  // a double-click or Return: connect to it

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Panel {
        const ChannelAxis* axis = nullptr;
        QRectF plot;  // baseline at the bottom, quality 100 at the top
    };
    std::vector<Panel> panels() const;
    const Panel* panelOf(ChannelBand band, const std::vector<Panel>& all) const;
    double xOf(const Panel& panel, double at) const;
    QRectF arcRect(const Panel& panel, const ChannelArc& arc) const;
    const ChannelArc* arcOfRow(std::size_t row) const;
    bool emphasised(const ChannelArc& arc) const;  // selected or associated: a bold name
    void describe();

    ChannelMap map_;
    QPointer<const QAbstractItemModel> rows_;
    std::optional<std::string> associated_;
    std::optional<std::size_t> selected_;
};
