#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zentravo::advanced {

// The editor's labels, in the order of the [Advanced] section.
const QStringList& labels();
// The keys the values are saved under (two differ from their labels).
const QStringList& keys();

// The editor text for the stored values: one "Label = value" line each.
QString editorText(const QStringList& values);

// Whether an edit removed one of the labels, so the text must be refilled.
bool needsRefill(const QString& text);

// The eight values of a saved editor text, or a description of why it
// cannot be saved (fewer lines, a label missing from its line, a value the
// next load would refuse or have to replace).
struct Parsed {
    QStringList values;
    QString error;
};
Parsed parseEditorText(const QString& text);

// Why the eight values cannot be stored; empty when they can.
QString checkValues(const QStringList& values);

} // namespace zentravo::advanced
