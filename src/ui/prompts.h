#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QWidget;

// Every question, notice, error box and file dialog of the program goes through here. Tests switch to
// scripted mode and queue the answers in advance: a box that comes up with nothing queued is recorded
// as a problem and answered with its default button; the test fails on problems or unused answers.
class Prompts {
public:
    using Button = QMessageBox::StandardButton;
    using Buttons = QMessageBox::StandardButtons;

    // The general box. An empty caption stays empty.
    static Button ask(QWidget* parent, const QString& caption, const QString& text, QMessageBox::Icon icon,
                      Buttons buttons, Button defaultButton = QMessageBox::NoButton);

    // A question or refusal: empty caption, question icon.
    static Button question(QWidget* parent, const QString& text, Buttons buttons,
                           Button defaultButton = QMessageBox::NoButton);
    // A notice of finished work: the application title as caption, no icon, one OK button.
    static void notice(QWidget* parent, const QString& text);
    // The standard error box: the application title as caption, the error icon, one OK button.
    static void error(QWidget* parent, const QString& text);

    // File dialogs; an empty text means cancelled. suggestedName is put in the save dialog's name box.
    static QString openFileName(QWidget* parent, const QString& filter);
    static QString saveFileName(QWidget* parent, const QString& filter, const QString& suggestedName = {});
    // A list of files offered by their captions above the choice of another file (the open dialog with
    // filter); the chosen file's path, or an empty text for cancel. Scripted, it is shown as
    // "choose|text|caption;caption…" and answered from the queued file names.
    static QString chooseFile(QWidget* parent, const QString& text, const QStringList& captions,
                              const QStringList& paths, const QString& filter);
    // A folder to write into; scripted, it takes the next queued file name and is shown as "folder|caption".
    static QString folderName(QWidget* parent, const QString& caption);

    // A line of text the user types (a reason); an empty text when he cancelled. Scripted, it is shown
    // as "text|question" and answered from the queued texts.
    static QString typedText(QWidget* parent, const QString& question);

    // --- scripted mode, for tests ---
    static void setScripted(bool on);
    static bool scripted();
    static void queue(Button answer);
    static void queueFileName(const QString& path);
    static void queueText(const QString& text);
    // Each box shown, as "caption|text|icon|buttons", for tests that check what the user was asked; a file
    // dialog as "open|filter" or "save|filter", followed by "|name" when a name was suggested.
    static QStringList shown();
    // The default button of each message box in shown(), NoButton where none was set.
    static QList<Button> shownDefaults();
    // Boxes without a queued answer and answers of the wrong kind; cleared by reset().
    static QStringList problems();
    // Answers queued but never used.
    static int pending();
    static void reset();
};
