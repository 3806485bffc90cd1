#pragma once

#include <QWidget>

#include <optional>

class QListWidget;
class QPushButton;
class QTableWidget;

namespace zentravo {

class Engine;
class GroupTable;
class PermissionEditor;
class Prompts;

// The Players tab's "Permissions" page: the groups (ID, Name, Default), the
// selected group's command list and the master command list. Every change
// goes to the engine's permission editor; questions and refusals go through
// the engine's prompts.
class PermissionsPage : public QWidget {
    Q_OBJECT
public:
    explicit PermissionsPage(Engine& engine, QWidget* parent = nullptr);

    QTableWidget* groupList() const { return groupList_; }
    QListWidget* commandList() const { return commandList_; }
    QListWidget* masterList() const { return masterList_; }

    // Shows the table as it stands, keeping the selected group.
    void refresh();
    // Group number 1..n, or 0 when none is selected.
    int selectedGroup() const;
    void selectGroup(int number);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPushButton* button(const QString& text, const QString& name, void (PermissionsPage::*action)());
    void showCommands(int selectRow = -1);
    void updateButtons();
    void refuse(const QString& title, const std::optional<QString>& refusal);

    void newGroup();
    void renameGroup();
    void deleteGroup();
    void moveUp();
    void moveDown();
    void setDefaultGroup();
    void addCommand();
    void addAll();
    void removeCommand();
    void clearList();
    void copyList();
    void pasteList();

    PermissionEditor& editor_;
    GroupTable& groups_;
    Prompts& prompts_;
    QTableWidget* groupList_ = nullptr;
    QListWidget* commandList_ = nullptr;
    QListWidget* masterList_ = nullptr;
    QPushButton* setDefault_ = nullptr;
    QPushButton* paste_ = nullptr;
    QPushButton* copy_ = nullptr;
};

} // namespace zentravo
