#pragma once
// Where the file dialogs start: the folder the user last chose a file in,
// remembered across starts; the first time, the examples shipped with the
// program, so a student finds something to open at once.

#include <QString>

class QSettings;

namespace dialog_folders {

// The settings the window keeps its preferences in.
QSettings *openPreferences();
// The shipped examples: beside the program, in the installed data folder, or
// (run from a build tree) in a folder above it; empty when there are none.
QString examplesFolder(const QString &programFolder);
QString startFolder(QSettings &settings, const QString &programFolder);
// Remembers the folder of a file the user chose.
void remember(QSettings &settings, const QString &chosenFile);

} // namespace dialog_folders
