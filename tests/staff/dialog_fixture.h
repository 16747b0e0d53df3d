#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/main_window.h"
#include "staff/staff_list.h"
#include "staff/staff_page.h"
#include "store/database.h"
#include "support/test_support.h"
#include "ui/prompts.h"

// The main window over a fresh database filled by the given statements, shown and active.
struct MainFixture {
    QTemporaryDir dir;
    std::unique_ptr<MainWindow> w;

    explicit MainFixture(const QStringList& statements = {}) {
        w = std::make_unique<MainWindow>(dir.filePath(QStringLiteral("db.mdb")));
        // One commit for the whole seed: each commit waits for the disk.
        w->db().transaction([&] {
            for (const QString& sql : statements) w->db().exec(sql);
            noteSeeded(w->db());
        });
        w->findChild<StaffPage*>()->reload();
        QVERIFY(showActive(w.get()));
    }

    Database& db() { return w->db(); }
    StaffPage* page() { return w->findChild<StaffPage*>(); }

    // Rows of a query as "a|b|c" texts.
    QStringList rows(const QString& sql) {
        QStringList out;
        Query q = db().query(sql);
        while (q.next()) {
            QStringList cells;
            for (int c = 0;; ++c) {
                const QVariant v = q.value(c);
                if (!v.isValid()) break;
                cells << v.toString();
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList workers() {
        return rows(QStringLiteral("SELECT id, name_worker, class_worker FROM worker ORDER BY id"));
    }
    QStringList jobTypes() {
        return rows(QStringLiteral("SELECT class_id, class_name FROM worker_class ORDER BY class_id"));
    }

    // The staff list item of this worker id.
    QListWidgetItem* workerItem(int id) {
        for (int i = 0; i < page()->workerCount(); ++i) {
            QListWidgetItem* item = child<StaffList>(w.get(), "lvWorker")->workerItem(i);
            if (item->data(StaffList::IdRole).toString().toInt() == id) return item;
        }
        return nullptr;
    }
    // A mouse press on the worker's icon, as the user does before editing.
    void pressWorker(int id) {
        QListWidgetItem* item = workerItem(id);
        QVERIFY(item);
        StaffList* list = child<StaffList>(w.get(), "lvWorker");
        list->scrollToItem(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
    }
};

// Types text as key presses carrying it, one character at a time (QTest::keyClicks takes ASCII only).
inline void typeText(QWidget* w, const QString& text) {
    for (QChar ch : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// A double click as the system delivers it: press and release, then the double click and release.
// QTest::mouseDClick alone sends only the second half, which a list takes for a plain press.
inline void doubleClick(QWidget* w, const QPoint& pos) {
    QTest::mouseClick(w, Qt::LeftButton, {}, pos);
    QTest::mouseDClick(w, Qt::LeftButton, {}, pos);
}

inline QString questionShown(const QString& text) {
    return QStringLiteral("|%1|%2|%3").arg(text).arg(int(QMessageBox::Question)).arg(int(QMessageBox::Ok));
}
