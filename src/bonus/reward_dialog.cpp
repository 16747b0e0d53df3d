/*
 * Collects the amount, reason and explanation for new reward, penalty or advance records, or for a
 * change to one record. openToAdd and openToEdit set the mode and the data that goes with it, fill
 * the boxes and show the dialog; store later reads the mode to choose between adding and editing.
 * Because one dialog serves every opening, each of the two must also clear what the other left
 * behind. The amount is checked twice: key by key in the event filter, and as a whole in store.
 */
#include "bonus/reward_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "bonus/reason_dialog.h"
#include "bonus/reward_list.h"
#include "core/amount.h"
#include "core/entry_keys.h"
#include "store/payroll_file.h"
#include "core/texts.h"
#include "ui/command.h"
#include "ui/shell.h"
#include "ui/widgets.h"

namespace {

// A key that types into the box: editing shortcuts with Ctrl, the dialog's Enter and Esc, Tab and
// Delete are left to their usual handling.
bool typesCharacter(const QKeyEvent* e) {
    // Arrow and modifier keys carry no text. Ctrl+V is let through as well, so pasted text first
    // meets a check when store parses the box.
    if (e->text().isEmpty() || (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
    // These keys can carry a control character as text, so the empty-text test alone would not let
    // them pass. Backspace is not listed, so its character goes through the number rule too.
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete:
            return false;
        default:
            return true;
    }
}

}  // namespace

RewardDialog::RewardDialog(Shell& shell, QWidget* parent)
    : OverMainDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      shell_(shell) {
    setObjectName(QStringLiteral("FormJK"));
    setModal(false);

    namesLabel_ = new QLabel(QStringLiteral("姓名:"), this);
    namesLabel_->setObjectName(QStringLiteral("lblName"));
    namesLabel_->setTextFormat(Qt::PlainText);
    kindLabel_ = new QLabel(QStringLiteral("类型:"), this);
    kindLabel_->setObjectName(QStringLiteral("lblType"));
    auto* moneyLabel = new QLabel(QStringLiteral("金额:"), this);
    amountEdit_ = new QLineEdit(this);
    amountEdit_->setObjectName(QStringLiteral("edtMoney"));
    amountEdit_->setAccessibleName(QStringLiteral("金额"));
    amountEdit_->setFixedWidth(110);
    // The key rule lives in eventFilter, which sees the keys of this box before the box does.
    amountEdit_->installEventFilter(this);
    // An input method would hand text past the key rule.
    amountEdit_->setAttribute(Qt::WA_InputMethodEnabled, false);
    moneyLabel->setBuddy(amountEdit_);
    auto* expnLabel = new QLabel(QStringLiteral("说明:"), this);
    explanationEdit_ = new QLineEdit(this);
    explanationEdit_->setObjectName(QStringLiteral("edtExpn"));
    explanationEdit_->setAccessibleName(QStringLiteral("说明"));
    expnLabel->setBuddy(explanationEdit_);

    reasonLabel_ = new QLabel(QStringLiteral("原因:"), this);
    reasonBox_ = new QComboBox(this);
    reasonBox_->setObjectName(QStringLiteral("cbReason"));
    reasonBox_->setAccessibleName(QStringLiteral("原因"));
    reasonLabel_->setBuddy(reasonBox_);
    reasonsButton_ = namedButton(this, "btnReasons", QStringLiteral("原因列表..."));
    // Keeps Enter on 确定 even while this button has the focus.
    reasonsButton_->setAutoDefault(false);
    auto* reasonRow = new QHBoxLayout;
    reasonRow->addWidget(reasonBox_, 1);
    reasonRow->addWidget(reasonsButton_);

    okButton_ = namedButton(this, "btnOk", QStringLiteral("确定"));
    cancelButton_ = namedButton(this, "btn2", QStringLiteral("取消"));
    okButton_->setDefault(true);
    cancelButton_->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(8);
    grid->addWidget(namesLabel_, 0, 0, 1, 2);
    grid->addWidget(kindLabel_, 1, 0, 1, 2);
    grid->addWidget(reasonLabel_, 2, 0);
    grid->addLayout(reasonRow, 2, 1);
    grid->addWidget(moneyLabel, 3, 0);
    grid->addWidget(amountEdit_, 3, 1, Qt::AlignLeft);
    grid->addWidget(expnLabel, 4, 0);
    grid->addWidget(explanationEdit_, 4, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(14, 12, 14, 12);
    col->setSpacing(12);
    col->addLayout(grid);
    col->addStretch(1);
    col->addLayout(buttons);
    // The fixed size also holds when loadReasons hides the reason row for an advance; the stretch
    // above the buttons takes up the space.
    setFixedSize(340, 224);

    connect(okButton_, &QPushButton::clicked, this, &RewardDialog::store);
    connect(reasonsButton_, &QPushButton::clicked, this, &RewardDialog::keepReasons);
    // activated fires on a choice by the user, not on setCurrentIndex. Filling the box in
    // loadReasons therefore never puts a usual amount into the amount box.
    connect(reasonBox_, &QComboBox::activated, this, &RewardDialog::reasonChosen);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void RewardDialog::openToAdd(rewards::Kind kind, const QVector<int>& workerIds, const QString& firstName,
                             const QString& date) {
    const bool reward = kind == rewards::Kind::Reward, advance = kind == rewards::Kind::Advance;
    // store maps this mode back to the kind, so a new kind needs a change in both places.
    mode_ = reward ? Mode::AddReward : advance ? Mode::AddAdvance : Mode::AddPenalty;
    workerIds_ = workerIds;
    date_ = date;
    // Drops the record of an earlier edit.
    shown_ = {};
    const QString kindText = reward    ? QStringLiteral("奖励")
                             : advance ? QStringLiteral("借支")
                                       : QStringLiteral("扣罚");
    setWindowTitle(QStringLiteral("添加") + kindText);
    // For three workers whose first is A, the label reads "姓名:A...等"; for A alone it reads "姓名:A".
    namesLabel_->setText(QStringLiteral("姓名:") + firstName +
                         (workerIds.size() > 1 ? QStringLiteral("...等") : QString()));
    kindLabel_->setText(kindText);
    amountEdit_->clear();
    explanationEdit_->clear();
    // Starts with no reason chosen; an advance takes none, so its reason row is hidden.
    loadReasons(0, !advance);
    showCentred();
}

void RewardDialog::openToEdit(const rewards::Record& record) {
    mode_ = Mode::Edit;
    // An edit works on shown_ alone, so the workers and day of an earlier adding are dropped.
    workerIds_.clear();
    date_.clear();
    shown_ = record;
    setWindowTitle(QStringLiteral("修改"));
    namesLabel_->setText(QStringLiteral("姓名:") + record.workerName);
    kindLabel_->setText(QStringLiteral("类型:") + RewardModel::cellText(record, RewardModel::ColKind));
    // The box starts with the same text the list shows, and is empty for a record without an
    // amount.
    amountEdit_->setText(RewardModel::cellText(record, RewardModel::ColMoney));
    explanationEdit_->setText(record.explanation);
    loadReasons(record.reasonId, !record.advance);
    showCentred();
}

void RewardDialog::loadReasons(int reasonId, bool shown) {
    reasonLabel_->setVisible(shown);
    reasonBox_->setVisible(shown);
    reasonsButton_->setVisible(shown);
    reasonBox_->clear();
    // Added before the early return below, so the box holds an entry with id 0 even when hidden.
    // store reads the current entry in every mode and so passes reason 0 for an advance.
    reasonBox_->addItem(QStringLiteral("（无）"), 0);
    // Cleared first, so a failed load does not leave reasons from the last opening.
    reasons_.clear();
    if (!shown) return;
    // A list that cannot be read leaves the box with no reason; the record can still be stored.
    runCommand(this, [this] { reasons_ = rewards::loadReasons(shell_.db()); });
    for (const rewards::Reason& r : std::as_const(reasons_)) {
        QString text = r.name;
        if (r.money) text += QStringLiteral("（%1）").arg(texts::generalNumber(*r.money));
        reasonBox_->addItem(text, r.id);
    }
    // findData gives -1 for an id that is not in the list, and max turns that into 0, the entry
    // （无）. A record with reason 7 opens on （无） when 7 could not be loaded.
    reasonBox_->setCurrentIndex(std::max(0, reasonBox_->findData(reasonId)));
}

void RewardDialog::reasonChosen(int index) {
    const int id = reasonBox_->itemData(index).toInt();
    // An amount already in the box wins over the usual one. Choosing a second reason therefore
    // keeps the amount the first one filled in, until the box is emptied.
    if (!amountEdit_->text().trimmed().isEmpty()) return;
    for (const rewards::Reason& r : std::as_const(reasons_))
        if (r.id == id && r.money) amountEdit_->setText(texts::generalNumber(*r.money));
}

void RewardDialog::keepReasons() {
    // Taken before the reload, because loadReasons clears the box and the choice with it.
    const int current = reasonBox_->currentData().toInt();
    ReasonDialog dialog(shell_, this);
    if (!dialog.start()) return;
    // Cancelling leaves the box and its choice untouched. After a save the same id is chosen
    // again, or （无） if that reason was deleted.
    if (dialog.exec() == QDialog::Accepted) loadReasons(current, true);
}

void RewardDialog::showCentred() {
    // Puts the middle of the dialog on the middle of the main window: a frame of 340 by 224 over a
    // centre at (600, 400) goes to (430, 288).
    if (const QWidget* main = parentWidget())
        move(main->frameGeometry().center() -
             QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    showOverMain();
    amountEdit_->setFocus(Qt::OtherFocusReason);
    // Typing replaces the amount shown, as in any box entered anew.
    amountEdit_->selectAll();
}

void RewardDialog::store() {
    const bool stored = runCommand(this, [this] {
        Database& db = shell_.db();
        // A box that holds no number ends here, before anything is written.
        const double money = parseSignedAmount(amountEdit_->text());
        // The id is the entry's data, not its position in the box.
        const int reasonId = reasonBox_->currentData().toInt();
        if (mode_ == Mode::Edit) {
            // Passes the record as it was listed along with the new values.
            rewards::editRecord(db, shown_, money, explanationEdit_->text(), reasonId);
        } else {
            // Edit was handled above, so the mode left for the last case is AddPenalty.
            const rewards::Kind kind = mode_ == Mode::AddReward    ? rewards::Kind::Reward
                                       : mode_ == Mode::AddAdvance ? rewards::Kind::Advance
                                                                   : rewards::Kind::Penalty;
            // One call covers all the chosen workers with the same amount, day, explanation and
            // reason.
            rewards::addRecords(db, workerIds_, kind, money, date_, explanationEdit_->text(), reasonId);
        }
    });
    // The typed values stay in the boxes, and the focus returns to the amount so it can be
    // corrected.
    if (!stored) {
        amountEdit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    accept();
}

bool RewardDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == amountEdit_ && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        if (typesCharacter(e)) {
            // The rule needs to know what the key would replace. With "125" in the box and "25"
            // selected, position is 1 and length 2; without a selection, length is 0 and position
            // is the cursor.
            const int position = amountEdit_->hasSelectedText() ? amountEdit_->selectionStart()
                                                                : amountEdit_->cursorPosition();
            const int length = amountEdit_->hasSelectedText() ? int(amountEdit_->selectedText().size()) : 0;
            for (QChar c : e->text()) {
                // Returning true swallows the key, so one refused character drops the whole text
                // of the event. Accepted keys fall through to the box, which does the actual
                // insertion.
                if (!entry::numericKeyAccepted(amountEdit_->text(), position, length, c)) return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
