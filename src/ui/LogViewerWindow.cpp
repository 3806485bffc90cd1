#include "ui/LogViewerWindow.h"

#include "core/Cp1252.h"

#include <QApplication>
#include <QFile>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace zentravo {

LogViewerWindow::LogViewerWindow(QWidget* parent) : QMainWindow(parent), view_(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Log"));
    view_->setReadOnly(true);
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
    reload();
}

void LogViewerWindow::reload()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    view_->setPlainText(readTail(path_));
    view_->verticalScrollBar()->setValue(view_->verticalScrollBar()->maximum());
    QApplication::restoreOverrideCursor();
}

QString LogViewerWindow::text() const
{
    return view_->toPlainText();
}

} // namespace zentravo
