/*
 * Shows the engine's server log view beside a form of label and value pairs. refresh asks the
 * engine for the current pairs, adds rows until there are at least as many rows as pairs, and
 * rewrites the row texts in place. shownTexts reads those labels back in order.
 */
#include "ui/StatusPage.h"

#include "engine/Engine.h"
#include "engine/LinkHealth.h"
#include "logs/ActivityLog.h"
#include "ui/LogViewWidget.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace zentravo {

StatusPage::StatusPage(Engine& engine, QWidget* parent) : QWidget(parent), engine_(engine), figures_(new QFormLayout)
{
    auto* layout = new QHBoxLayout(this);
    auto* logColumn = new QVBoxLayout;
    logColumn->addWidget(new QLabel(QStringLiteral("Server Log")));
    logColumn->addWidget(new LogViewWidget(engine_.log().serverView()), 1);
    layout->addLayout(logColumn, 3);

    auto* box = new QGroupBox(QStringLiteral("Server"));
    box->setObjectName(QStringLiteral("statusFigures"));
    figures_->setLabelAlignment(Qt::AlignRight);
    box->setLayout(figures_);
    auto* side = new QVBoxLayout;
    side->addWidget(box);
    side->addStretch();
    layout->addLayout(side, 1);
    refresh();
}

void StatusPage::refresh()
{
    const QList<std::pair<QString, QString>> texts = engine_.statusPageTexts();
    // Rows are only ever added, so the form has as many rows as the largest pair count seen so
    // far.
    while (rows_.size() < texts.size()) {
        auto* name = new QLabel;
        auto* value = new QLabel;
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Values are plain text, so text from the server is shown literally and is never read as
        // markup.
        value->setTextFormat(Qt::PlainText);
        figures_->addRow(name, value);
        rows_.append(std::make_pair(name, value));
    }
    const bool silent = engine_.linkHealth().serverSilent();
    for (qsizetype i = 0; i < texts.size(); ++i) {
        rows_[i].first->setText(texts[i].first + u':');
        rows_[i].second->setText(texts[i].second);
    }
    // The figures the server gives grey out while it is silent; the link rows say why.
    for (qsizetype i = 1; i < std::min<qsizetype>(5, rows_.size()); ++i)
        rows_[i].second->setEnabled(!silent);
}

QStringList StatusPage::shownTexts() const
{
    QStringList shown;
    for (const auto& [name, value] : rows_)
        shown << name->text() + u' ' + value->text();
    return shown;
}

} // namespace zentravo
