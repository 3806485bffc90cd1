#include "ui/LogViewerWindow.h"

#include "core/Cp1252.h"
#include "logs/ChatRtf.h"
#include "ui/LogViewWidget.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextEdit>

namespace zentravo {

LogViewerWindow::LogViewerWindow(QWidget* parent) : QMainWindow(parent), view_(new QTextEdit(this))
{
    setWindowTitle(QStringLiteral("Log"));
    view_->setReadOnly(true);
    view_->setAcceptRichText(false);
    setCentralWidget(view_);
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Log"));
    menu->addAction(QStringLiteral("Update"), this, &LogViewerWindow::reload);
    resize(800, 500);
}

QString LogViewerWindow::readTail(const QString& path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    QByteArray bytes;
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
    bytes.replace("\r\n", "\n");
    return cp1252::decode(bytes);
}

void LogViewerWindow::open(const QString& path)
{
    path_ = path;
    setWindowTitle(QStringLiteral("Log - ") + QFileInfo(path).fileName());
    reload();
}

void LogViewerWindow::reload()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (path_.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive))
        showChatDocument();
    else
        view_->setPlainText(readTail(path_));
    view_->moveCursor(QTextCursor::End);
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    QApplication::restoreOverrideCursor();
}

void LogViewerWindow::showChatDocument()
{
    // The chat view's own file: its lines with their colours. The chat view
    // has a line limit, so the whole file is read.
    view_->clear();
    QTextCursor cursor(view_->document());
    bool first = true;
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
