#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QListView>
#include <QPixmap>

#include "reports/page_model.h"

namespace report {

// Small pictures of the pages for the outline panel. A picture is drawn when the list first asks for
// it, that is when its row scrolls into sight, so a long document costs nothing until it is browsed.
class ThumbnailModel : public QAbstractListModel {
    Q_OBJECT
public:
    ThumbnailModel(const Document* doc, int width, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QSize thumbnailSize() const;
    int renderedCount() const { return rendered_; }

private:
    QPixmap thumbnail(int page) const;

    const Document* doc_;
    int width_;
    mutable QCache<int, QPixmap> cache_;
    mutable int rendered_ = 0;
};

// The outline panel: one picture per page with its number; a click goes to that page.
class OutlinePanel : public QListView {
    Q_OBJECT
public:
    OutlinePanel(const Document* doc, QWidget* parent = nullptr);
    ThumbnailModel* thumbnails() const { return model_; }
    // Marks the page on screen without sending pageChosen.
    void showCurrent(int page);

signals:
    void pageChosen(int page);

private:
    ThumbnailModel* model_;
};

}  // namespace report
