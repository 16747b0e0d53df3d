#pragma once

#include <QWidget>

class QLabel;
class Shell;

// What a page shows while the roster has no worker yet: what to do first, and a button for each way
// to begin (job types, a worker, a roster table, the demo data in a file of its own). It lies over the
// page's host widget, which it covers, and shows or hides itself as the roster changes.
class FirstStartGuide : public QWidget {
    Q_OBJECT
public:
    // lead: the page's own first sentence, why it has nothing to show yet.
    FirstStartGuide(Shell& shell, QWidget* host, const char* objectName, const QString& lead);

    // Reads how many job types and workers the file holds and shows or hides the guide.
    void refresh();

signals:
    void jobTypesRequested();
    void addWorkerRequested();
    void importRequested();
    void demoRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Shell& shell_;
    QString lead_;
    QLabel* text_ = nullptr;
};
