#pragma once

#include <QListWidget>
#include <QVector>

#include "staff/roster.h"

// The staff list: one icon per worker, named below its picture, grouped under headers by job type.
// A header is a row of its own that spans the list's width and cannot be selected.
class StaffList : public QListWidget {
    Q_OBJECT
public:
    enum Role {
        ClassNameRole = Qt::UserRole + 1,  // first sub-value: the job type's name
        IdRole,                            // second sub-value: the worker's id as text
        PictureRole,                       // 0 green person, 2 red person
        LoadIndexRole,                     // position in load order
        HeaderRole,                        // true on a group header
    };

    explicit StaffList(QWidget* parent = nullptr);

    // Shows the roster; selections are lost.
    void setRoster(const Roster& roster);
    const Roster& roster() const { return roster_; }

    bool grouped() const { return grouped_; }
    // Rearranges with or without groups; the selection stays.
    void setGrouped(bool on);

    // The worker items in load order (not in screen order).
    int workerCount() const { return int(byLoad_.size()); }
    QListWidgetItem* workerItem(int loadIndex) const { return byLoad_.value(loadIndex); }
    QVector<QListWidgetItem*> selectedWorkers() const;  // in load order
    // Selects every worker with one selection change.
    void selectAllWorkers();
    // Group headers in screen order (empty while grouping is off).
    QStringList groupCaptions() const;

    static bool isHeader(const QListWidgetItem* item);

signals:
    // A mouse press: the worker item under the pointer, or nullptr on empty space or a header.
    void pressedOn(QListWidgetItem* item);
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void arrange();
    void updatePictures();

    Roster roster_;
    bool grouped_ = true;
    QVector<QListWidgetItem*> byLoad_;
};
