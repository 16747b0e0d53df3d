#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <QVector>

#include "bonus/reward_records.h"

// The rows of the reward/penalty list: the records with their texts for the screen, and which rows
// carry the arrow of a selected row.
class RewardModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColName, ColKind, ColDate, ColMoney, ColExpn, ColumnCount };
    // On the name cell: 1 for the pencil of a row not selected, 2 for the arrow of a selected one.
    enum Role { PictureRole = Qt::UserRole + 1 };

    using QAbstractTableModel::QAbstractTableModel;

    void setRecords(QVector<rewards::Record> records);
    const rewards::Record& record(int row) const { return records_[row]; }
    // Gives the selected rows the arrow and every other row the pencil.
    void markSelected(const QVector<bool>& selected);

    // The text a cell shows: the name; "奖励" above 0 else "扣罚"; the date as 2011/3/7; the amount in
    // the general number form, empty when there is none; the explanation.
    static QString cellText(const rewards::Record& r, int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QVector<rewards::Record> records_;
    QVector<bool> selected_;
};

// The reward/penalty list: report style with grid lines, whole rows, several rows selectable,
// read-only, rows 20 pixels high, every second row on light grey and a selected row on the inactive
// caption colour. The name column shows only while the records of several workers are listed.
class RewardList : public QTableView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 20;

    explicit RewardList(QWidget* parent = nullptr);

    // Replaces the rows; nothing is selected afterwards.
    void setRecords(QVector<rewards::Record> records, bool showNames);
    int rowCount() const { return model_->rowCount(); }
    const rewards::Record& record(int row) const { return model_->record(row); }
    QString text(int row, int column) const;
    // The selected rows, top to bottom.
    QVector<int> selectedRowNumbers() const;
    RewardModel* rewardModel() const { return model_; }

signals:
    // The selection changed and the row pictures follow it.
    void rowsSelected();

private:
    QVector<bool> selectedFlags() const;
    void followSelection();

    RewardModel* model_ = nullptr;
};
