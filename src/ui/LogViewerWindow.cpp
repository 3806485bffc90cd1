/*
 * Shows one log file read-only and reloads it on demand. While Follow is checked, a timer also
 * reloads it whenever the file's size differs from the size recorded at the last reload. A file
 * ending in .rtf is rebuilt line by line with its colours; any other file shows only its last
 * MaxShownBytes, decoded as Windows-1252. Search runs forward from the cursor, wraps once from the
 * top, and puts the cursor back when nothing matches.
 */
#include "ui/LogViewerWindow.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "logs/ChatRtf.h"
#include "ui/LogViewWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zentravo {

LogViewerWindow::LogViewerWindow(Clock& clock, QWidget* parent)
    : QMainWindow(parent), view_(new QTextEdit), search_(new QLineEdit), follow_(new QCheckBox(QStringLiteral("Follow")))
{
    setWindowTitle(QStringLiteral("Log"));
    view_->setReadOnly(true);
    view_->setAcceptRichText(false);
    view_->setLineWrapMode(QTextEdit::NoWrap);
    view_->setFont(QFont(QStringLiteral("monospace")));

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Find:")));
    search_->setPlaceholderText(QStringLiteral("text to find (Enter: next)"));
    search_->setClearButtonEnabled(true);
    bar->addWidget(search_, 1);
    auto* next = new QPushButton(QStringLiteral("Find Next"));
    bar->addWidget(next);
    bar->addWidget(follow_);
    layout->addLayout(bar);
    layout->addWidget(view_, 1);
    setCentralWidget(central);

    connect(search_, &QLineEdit::returnPressed, this, [this] { findNext(search_->text()); });
    connect(next, &QPushButton::clicked, this, [this] { findNext(search_->text()); });
    connect(follow_, &QCheckBox::toggled, this, &LogViewerWindow::setFollowing);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        search_->setFocus();
        search_->selectAll();
    });

    QMenu* menu = menuBar()->addMenu(QStringLiteral("Log"));
    menu->addAction(QStringLiteral("Update"), QKeySequence::Refresh, this, &LogViewerWindow::reload);
    menu->addAction(QStringLiteral("Close"), QKeySequence::Close, this, &QWidget::close);
    followTimer_ = clock.createTimer(FollowMs, false, [this] { checkGrowth(); });
    // Checking the box emits toggled, so setFollowing starts the timer; the timer must already
    // exist, hence this order.
    follow_->setChecked(true);
    resize(800, 500);
}

LogViewerWindow::~LogViewerWindow() = default;

QString LogViewerWindow::readTail(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QByteArray bytes;
    // Example: a 10 MB file with the 4 MB limit is read from byte 6 MB. The partial first line up
    // to its newline is dropped; a block with no newline is kept whole.
    if (size > maxBytes) {
        file.seek(size - maxBytes);
        bytes = file.read(maxBytes);
        // Start at a whole line.
        const qsizetype lineEnd = bytes.indexOf('\n');
        if (lineEnd >= 0)
            bytes.remove(0, lineEnd + 1);
    } else {
        bytes = file.readAll();
    }
    // Lines are joined by LF alone, so each line is one paragraph in the view.
    bytes.replace("\r\n", "\n");
    return cp1252::decode(bytes);
}

void LogViewerWindow::open(const QString& path)
{
    path_ = path;
    setWindowTitle(QFileInfo(path).fileName() + QStringLiteral(" - Log"));
    reload();
    scrollToEnd();
}

void LogViewerWindow::reload()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Not following: the reader keeps his place.
    const int position = view_->verticalScrollBar()->value();
    // The size is taken before reading, so growth during the read shows up at the next check and
    // triggers another reload.
    shownSize_ = QFileInfo(path_).size();
    if (path_.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive))
        showChatDocument();
    else
        view_->setPlainText(readTail(path_));
    if (follow_->isChecked())
        scrollToEnd();
    else
        view_->verticalScrollBar()->setValue(position);
    QApplication::restoreOverrideCursor();
}

void LogViewerWindow::scrollToEnd()
{
    view_->moveCursor(QTextCursor::End);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
}

bool LogViewerWindow::atEnd() const
{
    return view_->textCursor().atEnd() && view_->verticalScrollBar()->value() == view_->verticalScrollBar()->maximum();
}

void LogViewerWindow::setFollowing(bool on)
{
    // A call whose value differs from the box only sets the box; the second pass, with the two
    // matching, starts or stops the timer exactly once.
    if (follow_->isChecked() != on)
        follow_->setChecked(on); // comes back here through toggled
    else if (on) {
        followTimer_->start();
        // Checks at once instead of waiting the first FollowMs (2 s).
        checkGrowth();
        scrollToEnd();
    } else {
        followTimer_->stop();
    }
}

void LogViewerWindow::checkGrowth()
{
    if (path_.isEmpty())
        return;
    const qint64 size = QFileInfo(path_).size();
    // Any change reloads, including a file that shrank or was cleared.
    if (size != shownSize_)
        reload();
}

bool LogViewerWindow::findNext(const QString& text)
{
    if (text.isEmpty())
        return false;
    if (view_->find(text))
        return true;
    // Wrap: once more from the top.
    const QTextCursor before = view_->textCursor();
    view_->moveCursor(QTextCursor::Start);
    if (view_->find(text))
        return true;
    view_->setTextCursor(before);
    return false;
}

void LogViewerWindow::showChatDocument()
{
    // The chat view's own file: its lines with their colours. The chat view
    // has a line limit, so the whole file is read.
    view_->clear();
    QTextCursor cursor(view_->document());
    bool first = true;
    // rtf::load returns every line, without the MaxShownBytes cap. The break goes between lines,
    // so no empty block precedes the first.
    for (const LogLine& line : rtf::load(path_)) {
        if (!first)
            cursor.insertBlock();
        first = false;
        insertLogLine(cursor, line);
    }
}

QString LogViewerWindow::text() const
{
    return view_->toPlainText();
}

} // namespace zentravo
