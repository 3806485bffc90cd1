/*
 * Reads and writes the window's place, size, maximized flag and Help menu addresses as CP-1252
 * text of "Key = value" lines joined by CRLF. Loading starts from the defaults and overrides only
 * keys that are present and usable, so a missing file gives defaults. Saving rebuilds the whole
 * file and commits it through QSaveFile.
 */
#include "engine/WindowState.h"

#include "core/Cp1252.h"
#include "core/Version.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace zentravo {

namespace {

const QString GeometryKey = QStringLiteral("Geometry");
const QString MaximizedKey = QStringLiteral("Maximized");
const QString WebSiteKey = QStringLiteral("Web Site");
const QString BetaKey = QStringLiteral("Beta Information");
const QString DonateKey = QStringLiteral("Donate");

// "x;y;width;height" with a usable size; a null rectangle otherwise.
QRect geometryFrom(const QString& text)
{
    // "10; 20;800;600" gives four parts, each trimmed and parsed; any other part count, a
    // non-number, or a magnitude over 100000 returns a null rectangle.
    const QStringList parts = text.split(u';');
    if (parts.size() != 4)
        return {};
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || std::abs(numbers[i]) > 100000)
            return {};
    }
    // A width or height under 100 is refused too, so "0;0;50;600" comes back null and the window
    // uses its own default.
    if (numbers[2] < 100 || numbers[3] < 100)
        return {};
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

} // namespace

WindowState WindowState::defaults()
{
    const QString site = QStringLiteral("https://") + QLatin1String(ProductSite);
    WindowState state;
    state.webSite = site;
    state.betaInformation = site + QStringLiteral("/beta");
    state.donate = site + QStringLiteral("/donate");
    return state;
}

QString WindowState::path(const QString& homeDir)
{
    return QDir(homeDir).filePath(QStringLiteral("Data/Window.txt"));
}

WindowState WindowState::load(const QString& homeDir)
{
    WindowState state = defaults();
    QFile file(path(homeDir));
    if (!file.open(QIODevice::ReadOnly))
        return state;
    // Lines are split on CRLF only; a line without '=' is skipped, and key and value are trimmed,
    // so "Maximized = 1" and "Maximized=1" read the same.
    const QStringList lines = cp1252::decode(file.readAll()).split(QStringLiteral("\r\n"));
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        // An unreadable geometry becomes null, an empty address leaves the default in place, and
        // Maximized is true only for exactly "1".
        if (key == GeometryKey)
            state.geometry = geometryFrom(value);
        else if (key == MaximizedKey)
            state.maximized = value == u"1";
        else if (key == WebSiteKey && !value.isEmpty())
            state.webSite = value;
        else if (key == BetaKey && !value.isEmpty())
            state.betaInformation = value;
        else if (key == DonateKey && !value.isEmpty())
            state.donate = value;
    }
    return state;
}

QByteArray WindowState::text() const
{
    // A null geometry is written as an empty value, which geometryFrom reads back as null.
    const QString geometryText = geometry.isNull() ? QString()
                                                   : QStringLiteral("%1;%2;%3;%4")
                                                         .arg(geometry.x())
                                                         .arg(geometry.y())
                                                         .arg(geometry.width())
                                                         .arg(geometry.height());
    const QStringList lines = {QStringLiteral("[Window]"),
                               GeometryKey + QStringLiteral(" = ") + geometryText,
                               MaximizedKey + QStringLiteral(" = ") + (maximized ? u'1' : u'0'),
                               WebSiteKey + QStringLiteral(" = ") + webSite,
                               BetaKey + QStringLiteral(" = ") + betaInformation,
                               DonateKey + QStringLiteral(" = ") + donate};
    return cp1252::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

bool WindowState::save(const QString& homeDir) const
{
    QSaveFile file(path(homeDir));
    const QByteArray data = text();
    // A failed open or short write skips commit, so QSaveFile discards its temporary copy and the
    // old file stays; false reports any failure.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

} // namespace zentravo
