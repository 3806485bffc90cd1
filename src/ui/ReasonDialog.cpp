/*
 * Builds a modal prompt whose answer is an optional string. That answer is a trimmed reason that
 * was picked or typed, an empty string for "No Reason" or a confirmed "Yes", or nothing for Cancel
 * or "No". All three buttons go through finishWith, which stores the answer before closing the
 * dialog.
 */
#include "ui/ReasonDialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentravo {

ReasonDialog::ReasonDialog(const ReasonRequest& request, QWidget* parent)
    : QDialog(parent), showReasons_(request.showReasons)
{
    setWindowTitle(request.title);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    prompt_ = new QLabel(request.text);
    prompt_->setTextFormat(Qt::PlainText); // a player's name is shown as he wrote it
    layout->addWidget(prompt_);

    reasons_ = new QComboBox;
    reasons_->setEditable(true);
    // NoInsert keeps typed reasons out of the list, so the offered reasons are only the request's.
    reasons_->setInsertPolicy(QComboBox::NoInsert);
    reasons_->addItems(request.reasons);
    // Index -1 leaves the field blank with no reason preselected; "OK" on a blank field answers an
    // empty string.
    reasons_->setCurrentIndex(-1);
    reasons_->setMinimumContentsLength(40);
    reasons_->setVisible(request.showReasons);
    layout->addWidget(reasons_);

    const bool confirmOnly = !request.showReasons;
    ok_ = new QPushButton(confirmOnly ? tr("Yes") : tr("OK"));
    noReason_ = new QPushButton(tr("No Reason"));
    cancel_ = new QPushButton(confirmOnly ? tr("No") : tr("Cancel"));
    noReason_->setVisible(!confirmOnly);
    ok_->setDefault(true); // Enter in the list is "OK", whether a reason was picked or typed
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(noReason_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, [this] {
        // In confirmation mode the list is hidden, so "Yes" answers an empty string rather than
        // nothing; only the cancel button gives nullopt.
        finishWith(showReasons_ ? reasons_->currentText().trimmed() : QString());
    });
    connect(noReason_, &QPushButton::clicked, this, [this] { finishWith(QString()); });
    connect(cancel_, &QPushButton::clicked, this, [this] { finishWith(std::nullopt); });

    if (confirmOnly)
        ok_->setFocus();
    else
        reasons_->setFocus();
}

void ReasonDialog::finishWith(std::optional<QString> answer)
{
    // The answer is stored before accept or reject, so it can already be read when exec returns.
    answer_ = std::move(answer);
    if (answer_)
        accept();
    else
        reject();
}

} // namespace zentravo
