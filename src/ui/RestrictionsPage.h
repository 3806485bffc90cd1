#pragma once

#include "enforcement/RestrictedItems.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace zentravo {

class RestrictionsEditor;

// The Game Settings tab's "Restrictions" page: the forbidden items in ten
// category lists, each with an option above it that forbids or allows the
// whole list, and the "Max Warnings:" box. What it shows and stores is the
// restrictions editor's.
class RestrictionsPage : public QWidget {
    Q_OBJECT
public:
    explicit RestrictionsPage(RestrictionsEditor& editor, QWidget* parent = nullptr);

    QListWidget* list(int category) const { return lists_.at(category); }
    QCheckBox* categoryOption(int category) const { return options_.at(category); }
    QLineEdit* warnsBox() const { return warns_; }

    // Shows the stored choices.
    void showSettings();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* categoryColumn(int category);
    void selectionChanged();
    void optionClicked(int category, bool on);
    void showSelection();

    RestrictionsEditor& editor_;
    std::array<QListWidget*, restricted::CategoryCount> lists_{};
    std::array<QCheckBox*, restricted::CategoryCount> options_{};
    QLineEdit* warns_ = nullptr;
};

} // namespace zentravo
