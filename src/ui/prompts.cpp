/*
 * Each prompt first looks at the one Script of the process. While its switch is on, no window
 * opens: the prompt is written to shown, and the answer is taken from the queue for its kind or,
 * when that is empty, a problem is recorded and a fallback returned. With the switch off, the
 * matching Qt dialog runs and holds the caller until the user is done. question(), notice() and
 * error() all end in ask(), the open and save dialogs in fileName().
 */
#include "ui/prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QQueue>
#include <QVBoxLayout>

namespace {

// State of the scripted mode: answers, fileNames and texts are used up first in, first out, while
// shown, defaults and problems only grow until reset().
struct Script {
    bool on = false;
    QQueue<Prompts::Button> answers;
    QQueue<QString> fileNames;
    QQueue<QString> texts;
    QStringList shown;
    QList<Prompts::Button> defaults;
    QStringList problems;
};

// Created on first use and one for the whole process, so queued answers and records carry over
// from one test to the next until reset() clears them.
Script& script() {
    static Script s;
    return s;
}

// Icon and buttons are written as numbers: a question without a caption offering Yes and No gives
// "|text|4|81920", 81920 being 16384 for Yes plus 65536 for No.
QString describe(const QString& caption, const QString& text, QMessageBox::Icon icon, Prompts::Buttons buttons) {
    return QStringLiteral("%1|%2|%3|%4").arg(caption, text).arg(int(icon)).arg(int(buttons));
}

}  // namespace

Prompts::Button Prompts::ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                             Buttons buttons, Button defaultButton) {
    Script& s = script();
    if (s.on) {
        s.shown << describe(caption, text, icon, buttons);
        s.defaults << defaultButton;
        if (s.answers.isEmpty()) {
            s.problems << QStringLiteral("unanswered box: %1").arg(text);
            // The caller goes on after an unanswered box; with no default set it gets Cancel, even
            // where Cancel is not offered, as in notice().
            return defaultButton != QMessageBox::NoButton ? defaultButton : QMessageBox::Cancel;
        }
        Button answer = s.answers.dequeue();
        // An answer the box does not offer is recorded but still returned, so the caller acts on
        // it.
        if (!(buttons & answer)) s.problems << QStringLiteral("answer %1 not offered by: %2").arg(int(answer)).arg(text);
        return answer;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // Texts carry names and explanations the user typed: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    // Qt puts the application name into an empty caption; a question with no caption shows none.
    if (caption.isEmpty()) box.setWindowTitle(QStringLiteral(" "));
    return static_cast<Button>(box.exec());
}

Prompts::Button Prompts::question(QWidget* parent, const QString& text, Buttons buttons, Button defaultButton) {
    return ask(parent, QString(), text, QMessageBox::Question, buttons, defaultButton);
}

void Prompts::notice(QWidget* parent, const QString& text) {
    // Scripted, this uses up one queued answer too, although the result is dropped here.
    ask(parent, QApplication::applicationName(), text, QMessageBox::NoIcon, QMessageBox::Ok);
}

void Prompts::error(QWidget* parent, const QString& text) {
    ask(parent, QApplication::applicationName(), text, QMessageBox::Critical, QMessageBox::Ok);
}

// Both file dialogs share this. A queued empty name plays a cancel without recording a problem,
// whereas an empty queue returns the same empty text and does record one.
static QString fileName(QWidget* parent, const QString& filter, bool save,
                        const QString& suggestedName = {}) {
    Script& s = script();
    if (s.on) {
        s.shown << QStringLiteral("%1|%2").arg(save ? QStringLiteral("save") : QStringLiteral("open"),
                                               filter) +
                       (suggestedName.isEmpty() ? QString() : QLatin1Char('|') + suggestedName);
        if (s.fileNames.isEmpty()) {
            s.problems << QStringLiteral("unanswered file dialog: %1").arg(filter);
            return {};
        }
        return s.fileNames.dequeue();
    }
    // The program asks itself before overwriting, so the dialog does not.
    return save ? QFileDialog::getSaveFileName(parent, QString(), suggestedName, filter, nullptr,
                                               QFileDialog::DontConfirmOverwrite)
                : QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString Prompts::openFileName(QWidget* parent, const QString& filter) { return fileName(parent, filter, false); }
QString Prompts::saveFileName(QWidget* parent, const QString& filter, const QString& suggestedName) {
    return fileName(parent, filter, true, suggestedName);
}

// captions and paths run side by side: the path at the chosen row is returned, so both need the
// same order and length.
QString Prompts::chooseFile(QWidget* parent, const QString& text, const QStringList& captions,
                            const QStringList& paths, const QString& filter) {
    Script& s = script();
    if (s.on) {
        s.shown << QStringLiteral("choose|%1|%2").arg(text, captions.join(QLatin1Char(';')));
        if (s.fileNames.isEmpty()) {
            s.problems << QStringLiteral("unanswered file choice: %1").arg(text);
            return {};
        }
        return s.fileNames.dequeue();
    }
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgChooseFile"));
    dialog.setWindowTitle(QApplication::applicationName());
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    layout->addWidget(label);
    auto* offered = new QListWidget(&dialog);
    offered->setObjectName(QStringLiteral("lstOffered"));
    offered->addItems(captions);
    // With no captions there is no row 0 and currentRow() stays -1; the list and the accept button
    // are then hidden, and the choice of another file remains.
    offered->setCurrentRow(0);
    offered->setVisible(!captions.isEmpty());
    layout->addWidget(offered);
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* choose = buttons->addButton(QStringLiteral("恢复所选(&R)"), QDialogButtonBox::AcceptRole);
    choose->setVisible(!captions.isEmpty());
    QPushButton* other = buttons->addButton(QStringLiteral("选择其他文件(&O)…"), QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);
    bool otherFile = false;
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    // A button with ActionRole triggers neither accepted nor rejected, so its click has to set
    // otherFile and close the dialog itself.
    QObject::connect(other, &QPushButton::clicked, &dialog, [&] {
        otherFile = true;
        dialog.accept();
    });
    QObject::connect(offered, &QListWidget::itemActivated, &dialog, &QDialog::accept);
    dialog.resize(460, 320);
    if (dialog.exec() != QDialog::Accepted) return {};
    if (otherFile || offered->currentRow() < 0) return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
    return paths.value(offered->currentRow());
}

QString Prompts::folderName(QWidget* parent, const QString& caption) {
    Script& s = script();
    if (s.on) {
        s.shown << QStringLiteral("folder|") + caption;
        if (s.fileNames.isEmpty()) {
            s.problems << QStringLiteral("unanswered folder dialog: %1").arg(caption);
            return {};
        }
        // Folders come from the same queue as files, so names are to be queued in the order in
        // which the dialogs will come up.
        return s.fileNames.dequeue();
    }
    return QFileDialog::getExistingDirectory(parent, caption);
}

QString Prompts::typedText(QWidget* parent, const QString& question) {
    Script& s = script();
    if (s.on) {
        s.shown << QStringLiteral("text|") + question;
        if (s.texts.isEmpty()) {
            s.problems << QStringLiteral("unanswered text: %1").arg(question);
            return {};
        }
        return s.texts.dequeue();
    }
    bool ok = false;
    const QString typed =
        QInputDialog::getText(parent, QApplication::applicationName(), question, QLineEdit::Normal, {}, &ok);
    // Confirming an empty line and cancelling look alike to the caller.
    return ok ? typed : QString();
}

void Prompts::setScripted(bool on) { script().on = on; }
bool Prompts::scripted() { return script().on; }
void Prompts::queue(Button answer) { script().answers.enqueue(answer); }
void Prompts::queueFileName(const QString& path) { script().fileNames.enqueue(path); }
void Prompts::queueText(const QString& text) { script().texts.enqueue(text); }
QStringList Prompts::shown() { return script().shown; }
QList<Prompts::Button> Prompts::shownDefaults() { return script().defaults; }
QStringList Prompts::problems() { return script().problems; }
int Prompts::pending() {
    return int(script().answers.size() + script().fileNames.size() + script().texts.size());
}

// The scripted switch stays as it is; only the queues and records are emptied.
void Prompts::reset() {
    Script& s = script();
    s.answers.clear();
    s.fileNames.clear();
    s.texts.clear();
    s.shown.clear();
    s.defaults.clear();
    s.problems.clear();
}
