#pragma once

#include "core/Prompts.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace zentravo {

// The operator's reason for a warning, kick or temporary ban: an editable
// list of the reasons with "OK", "No Reason" and "Cancel". For a ban it is a
// Yes / No confirmation without a list.
class ReasonDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReasonDialog(const ReasonRequest& request, QWidget* parent = nullptr);

    // After the dialog closed: the reason ("" for none), or nothing when
    // the operator cancelled.
    std::optional<QString> answer() const { return answer_; }

    QComboBox* reasonBox() const { return reasons_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* noReasonButton() const { return noReason_; }
    QPushButton* cancelButton() const { return cancel_; }

private:
    void finishWith(std::optional<QString> answer);

    bool showReasons_;
    QLabel* prompt_ = nullptr;
    QComboBox* reasons_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* noReason_ = nullptr;
    QPushButton* cancel_ = nullptr;
    std::optional<QString> answer_;
};

} // namespace zentravo
